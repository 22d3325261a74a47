// The "Change Player Name(s)" dialog: two names of at most 20 characters, placed by the view's client size.
#include "names_dialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <algorithm>
#include <vector>

namespace retrax {

namespace {

// Dialog units of the template this dialog was laid out in: the edit boxes are 139 wide.
constexpr int kEditWidthDialogUnits = 139;
constexpr int kButtonWidthDialogUnits = 50;
// The dialog's bottom edge sits this far below the owner's client height.
constexpr int kBelowClientBottom = 40;

int horizontalDialogUnitsToPixels(const QFont& font, int units) {
  const QFontMetrics metrics(font);
  const int alphabet = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int baseUnit = (alphabet / 26 + 1) / 2;
  return units * baseUnit / 4;
}

bool isLineBreakingControl(QChar c) {
  const QChar::Category category = c.category();
  return category == QChar::Other_Control || category == QChar::Separator_Line ||
         category == QChar::Separator_Paragraph;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

char32_t codePointAt(const QString& text, qsizetype i, qsizetype* units) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  *units = 1;
  return c.unicode();
}

// Where each character ends. Qt 6.4's finder splits a flag that follows an emoji into its two regional
// indicators; a pair of them is one flag however it is preceded.
std::vector<qsizetype> characterEnds(const QString& text) {
  std::vector<qsizetype> ends;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype scan = 0;
  qsizetype indicatorsInARow = 0;
  for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary()) {
    while (scan < b) {
      qsizetype units = 1;
      indicatorsInARow = isRegionalIndicator(codePointAt(text, scan, &units)) ? indicatorsInARow + 1 : 0;
      scan += units;
    }
    qsizetype units = 1;
    if (b < text.size() && indicatorsInARow % 2 == 1 && isRegionalIndicator(codePointAt(text, b, &units)))
      continue;
    ends.push_back(b);
  }
  return ends;
}

// Keeps every edit within the limit; what the user did not type (a name given to the dialog) stays as it is.
class NameValidator : public QValidator {
 public:
  NameValidator(const QString& initial, QObject* parent) : QValidator(parent), accepted_(initial) {}

  State validate(QString& input, int& pos) const override {
    input = limitNameEdit(accepted_, input, kMaxNameCharacters, pos);
    accepted_ = input;
    return Acceptable;
  }

 private:
  // The line edit validates every change in order, so the last text it accepted is the one being edited.
  mutable QString accepted_;
};

}  // namespace

int32_t graphemeCount(const QString& text) { return static_cast<int32_t>(characterEnds(text).size()); }

QString limitNameEdit(const QString& before, const QString& after, int32_t limit, int& cursor) {
  const qsizetype common = std::min(before.size(), after.size());
  qsizetype prefix = 0;
  while (prefix < common && before[prefix] == after[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < common - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  if (prefix + suffix == after.size()) return after;  // only deleted
  const qsizetype editStart = prefix;

  // Widen the inserted span to whole characters, so that no cut below splits a surrogate pair or a cluster.
  const std::vector<qsizetype> afterEnds = characterEnds(after);
  const auto firstEndAfter = std::upper_bound(afterEnds.begin(), afterEnds.end(), prefix);
  prefix = firstEndAfter == afterEnds.begin() ? 0 : *(firstEndAfter - 1);
  const auto insertEndIt = std::lower_bound(afterEnds.begin(), afterEnds.end(), after.size() - suffix);
  const qsizetype insertEnd = insertEndIt == afterEnds.end() ? after.size() : *insertEndIt;

  QString text = after;
  for (qsizetype i = prefix; i < insertEnd; ++i) {
    if (isLineBreakingControl(text[i])) text[i] = QLatin1Char(' ');
  }
  const auto fits = [limit](const QString& candidate) {
    return candidate.size() <= kMaxNameCodeUnits && graphemeCount(candidate) <= limit;
  };
  if (fits(text)) return text;

  // Keep the longest run of whole inserted characters that still fits.
  const QString tail = text.mid(insertEnd);
  qsizetype kept = -1;
  for (qsizetype cut : characterEnds(text)) {
    if (cut <= prefix) continue;
    if (cut > insertEnd || !fits(text.left(cut) + tail)) break;
    kept = cut;
  }
  // Not one inserted character fits: the edit is refused as a whole.
  if (kept < 0) {
    cursor = static_cast<int>(editStart);
    return before;
  }
  cursor = static_cast<int>(kept);
  return text.left(kept) + tail;
}

CPlayerNamesDlg::CPlayerNamesDlg(const QString& nameA, const QString& nameB, int32_t ownerClientWidth,
                                 int32_t ownerClientHeight, QWidget* parent)
    // A caption and nothing else: no system menu, no close box. Escape still cancels.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      nameA_(nameA),
      nameB_(nameB),
      ownerClientWidth_(ownerClientWidth),
      ownerClientHeight_(ownerClientHeight) {
  setWindowTitle(QStringLiteral("Change Player Name(s)"));
  setModal(true);

  auto makeEdit = [this](const QString& name, const char* objectName) {
    auto* edit = new QLineEdit(name, this);
    edit->setObjectName(QLatin1String(objectName));
    edit->setValidator(new NameValidator(edit->text(), edit));
    edit->setMinimumWidth(horizontalDialogUnitsToPixels(font(), kEditWidthDialogUnits));
    return edit;
  };
  editA_ = makeEdit(nameA, "editNameA");
  editB_ = makeEdit(nameB, "editNameB");

  auto makeLabel = [this](const char* text) {
    auto* label = new QLabel(QLatin1String(text), this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
  };

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  const int buttonWidth = horizontalDialogUnitsToPixels(font(), kButtonWidthDialogUnits);
  ok->setMinimumWidth(buttonWidth);
  cancel->setMinimumWidth(buttonWidth);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(makeLabel("Player A"), 0, 0);
  grid->addWidget(editA_, 0, 1);
  grid->addWidget(makeLabel("Player B"), 1, 0);
  grid->addWidget(editB_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  grid->addLayout(buttons, 2, 0, 1, 2);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(editA_, editB_);
  setTabOrder(editB_, ok);
  setTabOrder(ok, cancel);
  editA_->setFocus();
}

void CPlayerNamesDlg::accept() {
  for (QLineEdit* edit : {editA_, editB_}) {
    if (graphemeCount(edit->text()) > kMaxNameCharacters) {
      QMessageBox::warning(this, QStringLiteral("RETRAX"),
                           QStringLiteral("Please enter no more than %1 characters.").arg(kMaxNameCharacters));
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  nameA_ = editA_->text();
  nameB_ = editB_->text();
  QDialog::accept();
}

void CPlayerNamesDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) place();
}

// The frame's right edge goes to the owner's client width and its bottom edge 40 pixels below its client
// height, in screen coordinates; then it is moved as little as needed to lie wholly inside its screen's
// available area, so that its buttons can always be reached. (A Wayland compositor places it itself.)
void CPlayerNamesDlg::place() {
  const QSize frame = frameGeometry().size();
  int x = ownerClientWidth_ - frame.width();
  int y = ownerClientHeight_ + kBelowClientBottom - frame.height();
  const QScreen* where = parentWidget() ? parentWidget()->screen() : screen();
  if (where) {
    const QRect area = where->availableGeometry();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
  }
  move(x, y);
}

bool runPlayerNamesDialog(QWidget* owner, std::string& nameA, std::string& nameB, int32_t clientWidth,
                          int32_t clientHeight) {
  CPlayerNamesDlg dialog(QString::fromStdString(nameA), QString::fromStdString(nameB), clientWidth, clientHeight,
                         owner ? owner->window() : nullptr);
  const int result = dialog.exec();
  // Without a window manager X hands the focus to the root window when the dialog goes: the main window
  // would stay inactive, and its menu keys and accelerators dead, until the player clicks.
  if (owner) owner->window()->activateWindow();
  if (result != QDialog::Accepted) return false;
  nameA = dialog.nameA().toStdString();
  nameB = dialog.nameB().toStdString();
  return true;
}

}  // namespace retrax
