// The About box: the icon, the name and version, and a notice, placed from the template's dialog units.
#include "about_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "app_icon.h"
#include "game/tables.h"
#include "game/types.h"
#include "ui/fonts.h"

namespace retrax {

namespace {

// "MS Sans Serif" at 8 points has a 13-pixel cell on a 96-dpi screen.
constexpr int kFontCellHeight = 13;

// MulDiv: the product divided, rounded to the nearest.
int mulDiv(int value, int numerator, int denominator) {
  return (2 * value * numerator + denominator) / (2 * denominator);
}

}  // namespace

CAboutBox::CAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("About RETRAX"));
  setModal(true);
  const QtFont dialogFont("MS Sans Serif", kFontCellHeight);
  setFont(dialogFont.qfont());
  const QFontMetrics metrics(font());
  const int alphabet =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = (alphabet / 26 + 1) / 2;
  baseY_ = dialogFont.height();

  auto place = [this](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(dialogUnitsX(x), dialogUnitsY(y), dialogUnitsX(width), dialogUnitsY(height));
  };

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(appIcon().pixmap(32, 32));
  icon->setGeometry(dialogUnitsX(11), dialogUnitsY(17), 32, 32);

  auto makeText = [this](const QString& text, const char* objectName) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  };
  const QString version = QString::fromLatin1(kVersionLabel.data(), static_cast<qsizetype>(kVersionLabel.size()));
  place(makeText(QStringLiteral("RETRAX Version ") + version, "versionText"), 40, 10, 119, 8);
  // The notice is one line of the template, 119 x 8 units: its text fits that.
  place(makeText(QString::fromUtf8(kAboutNotice.data(), static_cast<qsizetype>(kAboutNotice.size())), "noticeText"), 40, 25, 119, 8);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  place(ok, 178, 7, 50, 14);

  setFixedSize(dialogUnitsX(235), dialogUnitsY(55));
  ok->setFocus();
}

int CAboutBox::dialogUnitsX(int units) const { return mulDiv(units, baseX_, 4); }
int CAboutBox::dialogUnitsY(int units) const { return mulDiv(units, baseY_, 8); }

}  // namespace retrax
