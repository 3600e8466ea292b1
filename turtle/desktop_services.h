// What the desktop gives the turtle panel: pictures decoded by Qt (and our own PCX
// decoder), the sprite strips compiled in as Qt resources, Qt's fonts, and a Qt timer for
// the sprite's animation.
#pragma once

#include <QTimer>

#include "turtle_core/panel_services.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {

// The desktop's services, alive for the whole program.
PanelServices DesktopPanelServices();

// Ticks the panel's animation from the event loop.
class QtAnimationClock final : public AnimationClock {
 public:
  explicit QtAnimationClock(TurtlePanel& panel);
  void Start(int32_t milliseconds) override;
  void Stop() override;

 private:
  QTimer timer_;
};

}  // namespace tavrel
