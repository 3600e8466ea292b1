// Keys and clicks that reach the program while a script keeps it busy are not handled then
// (the script holds the thread); without a fence they would be handled once the run ends,
// so that an F5 pressed during a run started a fresh run after the stop. The fence drops
// the input that the user gave before the end of a run.
//
// Under X11 the end of a run is marked in the X server's own stream of events: a property
// of the window changes, and every key, button and hotkey event that comes before that
// change (by the server's clock) is dropped, whatever event filter would have taken it.
// Elsewhere the input already queued at the end of the run is delivered and dropped.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

class QWidget;
struct xcb_connection_t;

namespace tavrel {

class InputFence : public QObject, public QAbstractNativeEventFilter {
 public:
  // `window` carries the marker property; it must be shown when a run ends. Install the
  // fence after the hotkeys, so that it sees their key events first.
  explicit InputFence(QWidget* window);
  ~InputFence() override;

  // Drops the key and mouse input that the user gave before this call and that the
  // program has not handled yet.
  void DropInputUntilNow();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether input of the server time `time` comes before the fence.
  bool Drops(uint32_t time) const;

  QWidget* window_;
  xcb_connection_t* connection_ = nullptr;
  uint32_t markerAtom_ = 0;
  uint8_t inputExtension_ = 0;
  // The marker is on its way: everything until it is dropped.
  bool awaitingMarker_ = false;
  bool fenceSet_ = false;
  uint32_t fenceTime_ = 0;
  // Without X11: input is being dropped while the queued events are delivered.
  bool droppingQueued_ = false;
};

}  // namespace tavrel
