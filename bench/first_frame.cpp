// Start-up time of a windowed program as a user sees it: starts the command and watches the
// middle of the X screen until a pixel of the given colour shows there, then prints the
// milliseconds since the start and ends the program.
//
//   first_frame RRGGBB COMMAND [ARG ...]
//
// Run it on a display of its own (xvfb-run) with a window manager, so that no other window
// covers the middle of the screen.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_frame RRGGBB COMMAND [ARG ...]\n");
    return 2;
  }
  bool ok = false;
  const QRgb wanted = 0xFF000000u | QByteArray(argv[1]).toUInt(&ok, 16);
  if (!ok) {
    std::fprintf(stderr, "first_frame: %s is not a colour\n", argv[1]);
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "first_frame: no screen\n");
    return 2;
  }
  // A small square in the middle of the screen: large enough that a window placed anywhere
  // near the middle covers part of it.
  const QRect area(screen->geometry().center() - QPoint(8, 8), QSize(16, 16));
  QStringList arguments;
  for (int i = 3; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  QElapsedTimer timer;
  timer.start();
  program.start(QString::fromLocal8Bit(argv[2]), arguments);
  if (!program.waitForStarted(10000)) {
    std::fprintf(stderr, "first_frame: cannot start %s\n", argv[2]);
    return 2;
  }
  constexpr qint64 kLimitMs = 30000;
  qint64 seen = -1;
  while (timer.elapsed() < kLimitMs && program.state() == QProcess::Running) {
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    for (int y = 0; y < shot.height() && seen < 0; ++y)
      for (int x = 0; x < shot.width(); ++x)
        if ((shot.pixel(x, y) | 0xFF000000u) == wanted) {
          seen = timer.elapsed();
          break;
        }
    if (seen >= 0) break;
    QThread::usleep(500);
  }
  program.kill();
  program.waitForFinished(5000);
  if (seen < 0) {
    std::fprintf(stderr, "first_frame: the colour %s never showed\n", argv[1]);
    return 1;
  }
  std::printf("%lld\n", static_cast<long long>(seen));
  return 0;
}
