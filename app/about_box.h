// The About box: the icon, the name and version, and a notice.
#pragma once

#include <QDialog>

namespace retrax {

class CAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutBox(QWidget* parent = nullptr);
};

}  // namespace retrax
