// The turtle's canvas in the browser and in the node runner: the core's panel with the
// services the web gives it (glyphs from the page), shown through the host's frames and
// saved as BMP or PNG.
#pragma once

#include <string>
#include <string_view>

#include "turtle_core/bindings.h"
#include "turtle_core/turtle_panel.h"
#include "web/host/web_glyphs.h"
#include "web/host/web_host.h"

namespace tavrel {

// "png" or "bmp" by the file's extension, ignoring letter case; "" for another one.
std::string PictureFormatOf(const std::string& path);

class WebCanvas final : public TurtleDisplay {
 public:
  // With `showFrames`, the host's frames show the canvas with the sprite; the node runner
  // has nothing to show them on.
  WebCanvas(int width, int height, WebHost& host, bool showFrames);
  ~WebCanvas() override;

  const TurtleBindings& Bindings() const { return bindings_; }
  TurtlePanel& Panel() { return panel_; }
  // The engine with every group registered and the working directory set.
  static void StartEngine(std::string_view workingDirectory);

  // Writes what the window would show below the sprite; false when it cannot be written.
  bool Save(const std::string& path) const;
  // Hands the canvas with the sprite to the page when it changed since it was last shown,
  // or always with `force`.
  void Show(bool force = false);

 private:
  void PaintNow(const PixelRect&) override { changed_ = true; }
  void ScheduleRepaint() override { changed_ = true; }

  WebHost& host_;
  WebGlyphs glyphs_;
  TurtlePanel panel_;
  TurtleBindings bindings_;
  bool showFrames_;
  bool changed_ = true;
};

}  // namespace tavrel
