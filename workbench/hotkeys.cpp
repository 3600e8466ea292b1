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

GlobalHotkeys::GlobalHotkeys(QWidget* owner, HotkeyTable& table, std::function<void(int)> notify)
    : QObject(owner), owner_(owner), table_(table), notify_(std::move(notify)) {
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
  for (int index = 0; index < HotkeyTable::kKeyCount; ++index) {
    const int identifier = kIdentifierBase + index + 1;
    bool registered = false;
    if (connection_) {
      registered = GrabKey(index);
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
    if (type == XCB_KEY_PRESS) Notify(kIdentifierBase + index + 1);
    return true;
  }
  return false;
}

void GlobalHotkeys::Notify(int identifier) {
  // The action may run a whole script; it must not run inside the platform's event
  // processing, so it is queued.
  QMetaObject::invokeMethod(
      this, [this, identifier] { notify_(identifier); }, Qt::QueuedConnection);
}

}  // namespace tavrel
