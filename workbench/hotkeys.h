// The function keys F1 to F10 as hotkeys of the whole desktop. Under X11 they are grabbed
// on the root window, so they reach the workbench whichever application has the keyboard;
// where the platform has no global grabs (offscreen, Wayland) they work as shortcuts
// anywhere in the application.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QShortcut;
class QWidget;
struct xcb_connection_t;

namespace tavrel {

// Twelve slots; slot i (1 to 10) holds the identifier of the hotkey registered for the
// key Fi, or 0 when that registration failed. Slots 11 and 12 are never filled.
class HotkeyTable {
 public:
  static constexpr int kSlotCount = 12;
  static constexpr int kKeyCount = 10;

  int Slot(int slot) const { return slot >= 1 && slot <= kSlotCount ? slots_[static_cast<size_t>(slot - 1)] : 0; }
  void SetSlot(int slot, int identifier) {
    if (slot >= 1 && slot <= kSlotCount) slots_[static_cast<size_t>(slot - 1)] = identifier;
  }
  // The first slot that holds the identifier, 0 when none does.
  int SlotOf(int identifier) const {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      if (Slot(slot) == identifier) return slot;
    }
    return 0;
  }

 private:
  std::array<int, kSlotCount> slots_{};
};

class GlobalHotkeys : public QObject, public QAbstractNativeEventFilter {
 public:
  // `notify` receives the identifier of a hotkey that was pressed; it is called from the
  // event loop, never from inside the platform's event processing. `windowKey` receives
  // the slot of a function key that another program holds, pressed while the owner's
  // window has the keyboard.
  GlobalHotkeys(QWidget* owner, HotkeyTable& table, std::function<void(int)> notify,
                std::function<void(int)> windowKey = {});
  ~GlobalHotkeys() override;

  // Registers F1 to F10 and fills slots 1 to 10 of the table.
  void RegisterAll();
  // Releases every hotkey whose slot is non-zero.
  void ReleaseAll();
  // True when the keys are grabbed from the X server rather than taken as shortcuts.
  bool UsesGlobalGrabs() const { return connection_ != nullptr; }
  // The function keys (1 for F1) that another program held when they were registered:
  // they work in this program only while its window has the keyboard. Another workbench
  // that holds them passes them on to this one while it has the keyboard.
  const std::vector<int>& KeysTakenElsewhere() const { return takenElsewhere_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool GrabKey(int index);
  void UngrabKey(int index);
  void Notify(int identifier);
  // The window of another workbench that has the keyboard focus; 0 when the focus is in
  // this program, in a program that is no workbench, or nowhere.
  uint32_t FocusedOtherWorkbench();
  uint32_t WorkbenchAtom();

  QWidget* owner_;
  HotkeyTable& table_;
  std::function<void(int)> notify_;
  std::function<void(int)> windowKey_;
  std::vector<int> takenElsewhere_;
  uint32_t workbenchAtom_ = 0;
  xcb_connection_t* connection_ = nullptr;
  uint32_t root_ = 0;
  std::array<uint8_t, HotkeyTable::kKeyCount> keycodes_{};
  std::array<bool, HotkeyTable::kKeyCount> grabbed_{};
  std::vector<QShortcut*> shortcuts_;
};

}  // namespace tavrel
