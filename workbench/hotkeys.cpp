#include "workbench/hotkeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMetaObject>
#include <QShortcut>
#include <QWidget>

#include "workbench/x11_connection.h"

namespace tavrel {

namespace {

// Identifiers of the hotkeys: non-zero and distinct.
constexpr int kIdentifierBase = 0x1000;
// The X keysym of F1; F2 to F10 follow it.
constexpr uint32_t kKeysymF1 = 0xFFBE;
// The lock modifiers that must not keep a function key from working: Caps Lock and Num
// Lock (Mod2 on every common keyboard map), in all combinations.
constexpr uint16_t kIgnoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kLockModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

}  // namespace

GlobalHotkeys::GlobalHotkeys(QWidget* owner, HotkeyTable& table, std::function<void(int)> notify,
                             std::function<void(int)> windowKey)
    : QObject(owner), owner_(owner), table_(table), notify_(std::move(notify)), windowKey_(std::move(windowKey)) {
  connection_ = X11Connection();
  if (!connection_) return;
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  root_ = xcb_setup_roots_iterator(setup).data->root;

  // Find the key codes that carry the keysyms F1 to F10.
  const xcb_keycode_t first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, first, static_cast<uint8_t>(count)), nullptr));
  if (!mapping) return;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int perCode = mapping->keysyms_per_keycode;
  for (int code = 0; code < count; ++code) {
    for (int column = 0; column < perCode; ++column) {
      const uint32_t keysym = keysyms[code * perCode + column];
      if (keysym >= kKeysymF1 && keysym < kKeysymF1 + HotkeyTable::kKeyCount) {
        uint8_t& keycode = keycodes_[keysym - kKeysymF1];
        if (keycode == 0) keycode = static_cast<uint8_t>(first + code);
      }
    }
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotkeys::~GlobalHotkeys() {
  if (connection_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void GlobalHotkeys::RegisterAll() {
  takenElsewhere_.clear();
  if (connection_) {
    // The mark by which another workbench that holds the keys knows this one's window.
    const uint32_t pid = static_cast<uint32_t>(QCoreApplication::applicationPid());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(owner_->winId()), WorkbenchAtom(),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  for (int index = 0; index < HotkeyTable::kKeyCount; ++index) {
    const int identifier = kIdentifierBase + index + 1;
    bool registered = false;
    if (connection_) {
      registered = GrabKey(index);
      if (!registered && keycodes_[static_cast<size_t>(index)] != 0) {
        // Another program holds the key: it works here while this window has the keyboard.
        takenElsewhere_.push_back(index + 1);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1 + index), owner_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, slot = index + 1] {
          if (windowKey_) windowKey_(slot);
        });
        shortcuts_.push_back(shortcut);
      }
    } else {
      auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1 + index), owner_);
      shortcut->setContext(Qt::ApplicationShortcut);
      connect(shortcut, &QShortcut::activated, this, [this, identifier] { Notify(identifier); });
      shortcuts_.push_back(shortcut);
      registered = true;
    }
    table_.SetSlot(index + 1, registered ? identifier : 0);
  }
  if (connection_) xcb_flush(connection_);
}

void GlobalHotkeys::ReleaseAll() {
  for (int index = 0; index < HotkeyTable::kKeyCount; ++index) {
    if (table_.Slot(index + 1) == 0) continue;
    if (connection_) UngrabKey(index);
    table_.SetSlot(index + 1, 0);
  }
  for (QShortcut* shortcut : shortcuts_) delete shortcut;
  shortcuts_.clear();
  takenElsewhere_.clear();
  if (connection_) xcb_flush(connection_);
}

bool GlobalHotkeys::GrabKey(int index) {
  const xcb_keycode_t keycode = keycodes_[static_cast<size_t>(index)];
  if (keycode == 0) return false;
  for (uint16_t modifiers : kIgnoredModifiers) {
    xcb_void_cookie_t cookie =
        xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
    // Another client holds the key: give up the combinations taken so far.
    if (error && modifiers == 0) {
      grabbed_[static_cast<size_t>(index)] = false;
      return false;
    }
  }
  grabbed_[static_cast<size_t>(index)] = true;
  return true;
}

void GlobalHotkeys::UngrabKey(int index) {
  if (!grabbed_[static_cast<size_t>(index)]) return;
  for (uint16_t modifiers : kIgnoredModifiers) {
    xcb_ungrab_key(connection_, keycodes_[static_cast<size_t>(index)], root_, modifiers);
  }
  grabbed_[static_cast<size_t>(index)] = false;
}

bool GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  const uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  auto* key = static_cast<xcb_key_press_event_t*>(message);
  if ((key->state & ~kLockModifiers & 0xFF) != 0) return false;
  for (int index = 0; index < HotkeyTable::kKeyCount; ++index) {
    if (!grabbed_[static_cast<size_t>(index)] || key->detail != keycodes_[static_cast<size_t>(index)]) continue;
    // Another workbench has the keyboard: the key is meant for it, not for this one.
    if (const uint32_t other = FocusedOtherWorkbench()) {
      xcb_key_press_event_t passed = *key;
      passed.event = other;
      passed.child = XCB_NONE;
      passed.same_screen = 1;
      xcb_send_event(connection_, 0, other, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&passed));
      xcb_flush(connection_);
      return true;
    }
    if (type == XCB_KEY_PRESS) Notify(kIdentifierBase + index + 1);
    return true;
  }
  return false;
}

uint32_t GlobalHotkeys::WorkbenchAtom() {
  if (workbenchAtom_ == 0 && connection_) {
    static const char kName[] = "_TAVREL_WORKBENCH";
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof kName - 1, kName), nullptr));
    if (atom) workbenchAtom_ = atom->atom;
  }
  return workbenchAtom_;
}

uint32_t GlobalHotkeys::FocusedOtherWorkbench() {
  XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return 0;
  const uint32_t pid = static_cast<uint32_t>(QCoreApplication::applicationPid());
  // The mark stands on the workbench's top-level window; the focus may be on a window
  // inside it, and a window manager puts a frame around it.
  for (xcb_window_t window = focus->focus; window != XCB_NONE && window != root_;) {
    XcbReply<xcb_get_property_reply_t> mark(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, WorkbenchAtom(), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (mark && mark->format == 32 && xcb_get_property_value_length(mark.get()) == 4) {
      const uint32_t owner = *static_cast<const uint32_t*>(xcb_get_property_value(mark.get()));
      return owner == pid ? 0 : window;
    }
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) break;
    window = tree->parent;
  }
  return 0;
}

void GlobalHotkeys::Notify(int identifier) {
  // The action may run a whole script; it must not run inside the platform's event
  // processing, so it is queued.
  QMetaObject::invokeMethod(
      this, [this, identifier] { notify_(identifier); }, Qt::QueuedConnection);
}

}  // namespace tavrel
