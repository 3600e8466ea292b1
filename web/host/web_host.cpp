#include "web/host/web_host.h"

#include <cstdlib>

#include "engine/encoding.h"
#include "web/host/js_imports.h"

namespace tavrel {

namespace {

// How often a busy script shows the canvas: about sixty times a second.
constexpr double kFrameIntervalMilliseconds = 16;

}  // namespace

void WebHost::AppendConsoleText(std::string_view text) {
  // UTF-8 with every CR LF written as LF; a CR at the end of one piece waits for the next.
  std::string utf8 = GbkToUtf8(text);
  std::string out;
  out.reserve(utf8.size() + 1);
  for (char c : utf8) {
    if (pendingCarriageReturn_) {
      pendingCarriageReturn_ = false;
      if (c != '\n') out.push_back('\r');
    }
    if (c == '\r') {
      pendingCarriageReturn_ = true;
      continue;
    }
    out.push_back(c);
  }
  if (!out.empty()) tavrel_js_console(out.data(), static_cast<int>(out.size()));
}

void WebHost::Finish() {
  if (pendingCarriageReturn_) tavrel_js_console("\r", 1);
  pendingCarriageReturn_ = false;
}

int WebHost::MessageBox(std::string_view text, int style, std::string_view caption) {
  ShowCanvas();
  const int button = tavrel_js_message_box(GbkToUtf8(text).c_str(), style, GbkToUtf8(caption).c_str());
  return button < 0 ? DefaultMessageBoxButton(style) : button;
}

bool WebHost::InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                       std::string& entered) {
  ShowCanvas();
  if (!tavrel_js_input_box(GbkToUtf8(prompt).c_str(), GbkToUtf8(caption).c_str(), GbkToUtf8(initial).c_str(), mode))
    return false;
  char* text = tavrel_js_take_entered();
  entered = Utf8ToGbk(text ? text : "");
  std::free(text);
  return true;
}

void WebHost::Delay(int milliseconds) {
  ShowCanvas();
  tavrel_js_delay(milliseconds);
}

void WebHost::ProcessEvents() { tavrel_js_yield(); }

void WebHost::KeepResponsive() {
  // The engine calls this every few tens of milliseconds of a busy script: long enough
  // apart that giving the thread back costs little, short enough for a stop to arrive.
  const double now = tavrel_js_now();
  if (now - lastFrame_ >= kFrameIntervalMilliseconds) ShowCanvas();
  tavrel_js_yield();
}

void WebHost::ShowCanvas() {
  lastFrame_ = tavrel_js_now();
  if (showCanvas_) showCanvas_();
}

}  // namespace tavrel
