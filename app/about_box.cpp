// The About box: the icon, the name and version, and a notice.
#include "about_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app_icon.h"
#include "game/types.h"

namespace retrax {

CAboutBox::CAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("About RETRAX"));
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(appIcon().pixmap(32, 32));

  auto makeText = [this](const QString& text, const char* objectName) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);
    return label;
  };
  const QString version = QString::fromLatin1(kVersionLabel.data(), static_cast<qsizetype>(kVersionLabel.size()));
  auto* name = makeText(QStringLiteral("RETRAX Version ") + version, "versionText");
  auto* notice = makeText(QStringLiteral("A puzzle of retracing strokes. Free software under the MIT licence."),
                          "noticeText");

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(this);
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(name, 0, 1);
  grid->addWidget(notice, 1, 1);
  grid->addWidget(ok, 0, 2, Qt::AlignTop);
  grid->setHorizontalSpacing(12);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  ok->setFocus();
}

}  // namespace retrax
