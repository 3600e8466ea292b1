// The fastest way to make the benchmark drawings: QPainter on one RGB32 QImage, no
// antialiasing, the turtle's arithmetic inlined. Usage: turtle_limit spiral|circles OUT.bmp
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: turtle_limit spiral|circles OUT.bmp\n");
    return 2;
  }
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(qRgb(0, 96, 192));
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 1));
  if (std::strcmp(argv[1], "spiral") == 0) {
    // 10,000 segments: step i * 0.028, turning 91 degrees right after each.
    double x = 400, y = 300, heading = 0;
    for (int i = 1; i <= 10000; ++i) {
      const double a = (90 - heading) * 0.017453292519943295, d = i * 0.028;
      const double nx = x + d * std::cos(a), ny = y - d * std::sin(a);
      painter.drawLine(QPointF(x, y), QPointF(nx, ny));
      x = nx;
      y = ny;
      heading = std::fmod(heading + 91, 360);
    }
  } else {
    // 2,000 filled circles of radius 20.
    painter.setBrush(Qt::black);
    for (int i = 1; i <= 2000; ++i) {
      const int x = (i * 37) % 760 - 380, y = (i * 53) % 560 - 280;
      painter.drawEllipse(400 + x - 20, 300 - y - 20, 40, 40);
    }
  }
  painter.end();
  return image.save(QString::fromLocal8Bit(argv[2]), "BMP") ? 0 : 1;
}
