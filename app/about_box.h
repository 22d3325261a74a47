// The About box: the icon, the name and version, and a notice.
#pragma once

#include <QDialog>

namespace retrax {

// Laid out from its template in dialog units: 235 x 55, font "MS Sans Serif" 8 pt. A dialog unit is a
// quarter of the dialog font's average character width across and an eighth of its height down.
class CAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutBox(QWidget* parent = nullptr);

  // Pixels of the dialog units of this box's font, rounded as the template's platform rounds them.
  int dialogUnitsX(int units) const;
  int dialogUnitsY(int units) const;

 private:
  int baseX_;
  int baseY_;
};

}  // namespace retrax
