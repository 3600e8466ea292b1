/*
 * Keeps input given before the end of a run from being handled. Under X11, DropInputUntilNow sets
 * a marker property on the window and raises awaitingMarker_. nativeEventFilter then drops every
 * key, button and listed XInput 2 event until the marker's PropertyNotify arrives. After that it
 * records the server time of the notify and drops input stamped at or before it. Without a
 * connection, or while the window is hidden, the queued events are delivered at once and
 * eventFilter swallows the user input among them.
 */
#include "workbench/input_fence.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstring>

#include "workbench/x11_connection.h"

namespace tavrel {

namespace {

const char kMarkerName[] = "_TAVREL_RUN_ENDED";
const char kInputExtensionName[] = "XInputExtension";

// The generic event of an X extension: XInput 2 sends the mouse's buttons this way.
constexpr uint8_t kGenericEvent = 35;
// XInput 2 event types of key, button and touch input.
constexpr uint16_t kInputTypes[] = {2, 3, 4, 5, 18, 19, 20};
// Where an XInput 2 device event keeps its type and its server time.
constexpr size_t kInputTypeOffset = 8;
constexpr size_t kInputTimeOffset = 12;

// memcpy reads a field at a byte offset without needing the message to be aligned for T.
template <typename T>
T Read(const void* message, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(message) + offset, sizeof value);
  return value;
}

// Only these types are swallowed on the queued path; paint, timer and other events still run
// during processEvents.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputFence::InputFence(QWidget* window) : QObject(window), window_(window) {
  connection_ = X11Connection();
  if (!connection_) return;
  XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(kMarkerName)), kMarkerName), nullptr));
  // Without the atom no marker can be set, so the fence falls back to the queued path from then
  // on.
  if (!atom) {
    connection_ = nullptr;
    return;
  }
  markerAtom_ = atom->atom;
  XcbReply<xcb_query_extension_reply_t> input(xcb_query_extension_reply(
      connection_,
      xcb_query_extension(connection_, static_cast<uint16_t>(std::strlen(kInputExtensionName)), kInputExtensionName),
      nullptr));
  // inputExtension_ stays 0 when XInput is absent, and generic events are then never dropped.
  if (input && input->present) inputExtension_ = input->major_opcode;
  QCoreApplication::instance()->installNativeEventFilter(this);
}

InputFence::~InputFence() {
  if (connection_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void InputFence::DropInputUntilNow() {
  if (connection_ && window_->isVisible()) {
    // The server puts the property's change after every input event it made before, and
    // tells its time.
    const uint32_t window = static_cast<uint32_t>(window_->winId());
    const uint32_t value = 1;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, markerAtom_, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(connection_);
    // Until the notify comes back, Drops is true for every input whatever its time.
    awaitingMarker_ = true;
    return;
  }
  droppingQueued_ = true;
  QCoreApplication::instance()->installEventFilter(this);
  // Only events already queued are delivered here; the filter is removed afterwards so later input
  // is handled.
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(this);
  droppingQueued_ = false;
}

bool InputFence::Drops(uint32_t time) const {
  // The signed difference survives the clock wrapping: with fenceTime_ 0xFFFFFFF0, time 0x10 gives
  // +0x20 and passes, while time equal to fenceTime_ gives 0 and is dropped.
  return awaitingMarker_ || (fenceSet_ && static_cast<int32_t>(time - fenceTime_) <= 0);
}

bool InputFence::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  if (!awaitingMarker_ && !fenceSet_) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const uint8_t type = event->response_type & 0x7F;
  switch (type) {
    case XCB_PROPERTY_NOTIFY: {
      const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
      // The marker's own notify is consumed; other property changes pass on.
      if (change->atom != markerAtom_ || change->window != static_cast<uint32_t>(window_->winId())) return false;
      awaitingMarker_ = false;
      fenceSet_ = true;
      // A later marker replaces this time, so the fence always stands at the newest end of a run.
      fenceTime_ = change->time;
      return true;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      // Button events keep their time at the same place as key events, so one cast serves all
      // four.
      return Drops(static_cast<const xcb_key_press_event_t*>(message)->time);
    case kGenericEvent: {
      if (inputExtension_ == 0 || static_cast<const xcb_ge_generic_event_t*>(message)->extension != inputExtension_) {
        return false;
      }
      const uint16_t inputType = Read<uint16_t>(message, kInputTypeOffset);
      for (uint16_t dropped : kInputTypes) {
        if (inputType == dropped) return Drops(Read<uint32_t>(message, kInputTimeOffset));
      }
      return false;
    }
    default:
      return false;
  }
}

// Returning true stops the event's delivery; outside DropInputUntilNow nothing is stopped.
bool InputFence::eventFilter(QObject*, QEvent* event) { return droppingQueued_ && IsUserInput(event->type()); }

}  // namespace tavrel
