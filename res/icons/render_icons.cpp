// Renders the scalable icon into the hicolor PNG sizes: render_icons <svg> <hicolor directory> <name>.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
  // This is set before QGuiApplication is built, so the tool runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icons <svg> <hicolor directory> <name>\n");
    return 2;
  }
  // A new reader is made for each size, because a QImageReader reads its image only once.
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
      std::fprintf(stderr, "cannot render %s: %s\n", argv[1], qPrintable(reader.errorString()));
      return 1;
    }
    // For example, size 48 gives <dir>/48x48/apps.
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    QDir().mkpath(dir);
    const QString file = QStringLiteral("%1/%2.png").arg(dir, QString::fromLocal8Bit(argv[3]));
    // A failed mkpath is reported only here, as a failed save. Exit codes: 2 for bad usage, 1 when
    // an icon cannot be rendered or written.
    if (!image.save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
