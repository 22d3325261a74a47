// A bare Qt window, the yardstick for the program's start: how soon Qt alone maps a window and paints it.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(1, 2, 3)); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.setGeometry(0, 0, 1280, 800);
  window.show();
  return app.exec();
}
