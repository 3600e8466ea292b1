// The program's connection to the X server, for the few things the toolkit does not do
// (hotkeys on the root window, the fence that drops input given during a run).
#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace tavrel {

// Owns a reply of the X server, which the caller must free.
struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbFree>;

// The toolkit's X connection; null on another platform (offscreen, Wayland).
inline xcb_connection_t* X11Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace tavrel
