/*
 * Connects the core TurtlePanel to the web host. The panel reports paints to this display, which
 * only sets changed_. The host's show callback, set in the constructor and removed in the
 * destructor, sends a composed frame to the page through Show. Saving writes PNG for a .png
 * extension and BMP for any other path.
 */
#include "web/host/web_canvas.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "turtle_core/bmp_writer.h"
#include "turtle_core/turtle_builtins.h"
#include "web/host/js_imports.h"
#include "web/host/png_writer.h"

namespace tavrel {

std::string PictureFormatOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  // The dot must lie in the last path part: in "a.b/c" there is no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "png" || extension == "bmp" ? extension : "";
}

WebCanvas::WebCanvas(int width, int height, WebHost& host, bool showFrames)
    : host_(host), panel_(width, height, PanelServices{nullptr, nullptr, &glyphs_}), showFrames_(showFrames) {
  bindings_.host = &host_;
  bindings_.panel = &panel_;
  panel_.SetDisplay(this);
  host_.SetShowCanvas([this] { Show(); });
}

WebCanvas::~WebCanvas() {
  // Clearing the callback stops the host from calling into a canvas that is being destroyed.
  host_.SetShowCanvas(nullptr);
  panel_.SetDisplay(nullptr);
}

void WebCanvas::StartEngine(std::string_view workingDirectory) {
  // emscripten starts with a file mode mask that denies everything, so that files made
  // with the usual permissions would be made with none; 022 is the mask a desktop session
  // starts with.
  umask(022);
  tavrel::StartEngine(workingDirectory);
}

bool WebCanvas::Save(const std::string& path) const {
  const PixelImage& image = panel_.CompositeImage();
  // The composite image's rows are packed, so the stride equals the width.
  if (PictureFormatOf(path) == "png") return WritePngFile(path, image.Data(), image.Width(), image.Height(), image.Width());
  const std::string bytes = EncodeBmp24(image);
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  // An empty BMP encoding counts as failure, even though the file has already been opened for
  // writing.
  if (!out || bytes.empty()) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
  return std::fclose(out.release()) == 0 && written;
}

void WebCanvas::Show(bool force) {
  // changed_ starts true, so the first Show after construction sends a frame.
  if (!showFrames_ || (!changed_ && !force)) return;
  changed_ = false;
  const PixelImage shown = panel_.RenderWithSprite();
  tavrel_js_frame(shown.Data(), shown.Width(), shown.Height(), shown.Width());
}

}  // namespace tavrel
