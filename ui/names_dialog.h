// The "Change Player Name(s)" dialog.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

class QLineEdit;

namespace retrax {

// What a player sees as one character is a grapheme cluster: "é" typed as e + accent, a flag, a family emoji.
inline constexpr int32_t kMaxNameCharacters = 20;
// A bound on storage no real name of 20 characters comes near; it stops a pasted flood of combining marks.
inline constexpr int32_t kMaxNameCodeUnits = 1024;

int32_t graphemeCount(const QString& text);

// The result of an edit that turned `before` into `after`: what the user inserted is cut at a character
// boundary so the text keeps at most `limit` characters, and control characters inserted become blanks.
// cursor comes in as the edit left it and goes out where the kept text ends.
QString limitNameEdit(const QString& before, const QString& after, int32_t limit, int& cursor);

class CPlayerNamesDlg : public QDialog {
  Q_OBJECT

 public:
  // Names longer than the limit are shown as they are; OK refuses them.
  CPlayerNamesDlg(const QString& nameA, const QString& nameB, int32_t ownerClientWidth,
                  int32_t ownerClientHeight, QWidget* parent = nullptr);

  QString nameA() const { return nameA_; }
  QString nameB() const { return nameB_; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void place();

  QLineEdit* editA_;
  QLineEdit* editB_;
  QString nameA_;
  QString nameB_;
  int32_t ownerClientWidth_;
  int32_t ownerClientHeight_;
};

// Modal; true for OK with both names written back. The client size of the owner's view places it.
bool runPlayerNamesDialog(QWidget* owner, std::string& nameA, std::string& nameB, int32_t clientWidth,
                          int32_t clientHeight);

}  // namespace retrax
