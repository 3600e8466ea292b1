// The canvas module of tavrel-run (runner/canvas_module.h).
#include "runner/canvas_module.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "engine/paths.h"
#include "turtle_core/bmp_writer.h"
#include "turtle/canvas_image.h"
#include "turtle/desktop_services.h"
#include "turtle/gif_recorder.h"
#include "turtle_core/turtle_builtins.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {

namespace {

// Standard error carries the runner's own messages and the scripts' message boxes; Qt's
// remarks about the desktop session (no runtime directory, no display) do not belong there.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

class ModuleCanvas final : public RunnerCanvas {
 public:
  ModuleCanvas(int width, int height) : panel_(width, height, DesktopPanelServices()), recorder_(panel_, nullptr) {}

  TurtlePanel& Panel() override { return panel_; }

  BuiltinHandler Handler(std::string_view name) const override { return TurtleCanvasHandler(name); }

  // The picture is encoded in memory first and replaces the file through a temporary one,
  // so that a full disk leaves an older picture of that name whole.
  bool Save(const std::string& path, std::string_view format) const override {
    std::string bytes;
    if (format == "png") {
      QByteArray png;
      QBuffer buffer(&png);
      if (buffer.open(QIODevice::WriteOnly) && CompositeImage(panel_).save(&buffer, "PNG"))
        bytes.assign(png.constData(), static_cast<size_t>(png.size()));
    } else {
      bytes = EncodeBmp24(panel_.CompositeImage());
    }
    return !bytes.empty() && WriteFileReplacing(path, bytes);
  }

  void LetEventsThrough() override { QCoreApplication::processEvents(); }

  // The recorder sees every repaint of the panel, which has no window to show it.
  bool StartAnimation(const std::string& path) override {
    panel_.SetDisplay(&recorder_);
    return recorder_.Start(path);
  }

  bool FinishAnimation() override {
    if (!recorder_.Recording()) return false;
    panel_.FlushDisplay();
    return recorder_.Finish();
  }

 private:
  TurtlePanel panel_;
  GifRecorder recorder_;
};

}  // namespace

}  // namespace tavrel

extern "C" __attribute__((visibility("default"))) tavrel::RunnerCanvas* tavrel_open_runner_canvas(int* argc, char** argv,
                                                                                                   int width, int height) {
  static_assert(std::is_same_v<decltype(&tavrel_open_runner_canvas), tavrel::OpenRunnerCanvas>);
  qInstallMessageHandler(tavrel::QuietQtMessages);
  // Text needs a GUI application for its fonts. Neither it nor the canvas is ever
  // destroyed: the application's font database would have fontconfig read its whole
  // configuration only to release it again, which costs more than most scripts take to run.
  [[maybe_unused]] static QGuiApplication* const application = new QGuiApplication(*argc, argv);
  static tavrel::ModuleCanvas* const canvas = new tavrel::ModuleCanvas(width, height);
  return canvas;
}
