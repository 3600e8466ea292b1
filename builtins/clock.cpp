#include "builtins/clock.h"

#include <cerrno>
#include <ctime>

#include "builtins/bindings.h"

namespace tavrel {

namespace {

class OperatingSystemClock final : public SystemClock {
 public:
  DateTime LocalNow() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return DateTime{};
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
  }

  // Changing the realtime clock needs the CAP_SYS_TIME capability; without it the call
  // fails and the built-in reports "0".
  bool SetLocalNow(const DateTime& date) override {
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = date.hour;
    local.tm_min = date.minute;
    local.tm_sec = date.second;
    local.tm_isdst = -1;  // let the time zone rules decide whether summer time applies
    // -1 is also the second before 1970 began, so only errno tells a failure apart.
    errno = 0;
    std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) return false;
    timespec target{};
    target.tv_sec = seconds;
    return clock_settime(CLOCK_REALTIME, &target) == 0;
  }
};

}  // namespace

SystemClock& CurrentClock() {
  static OperatingSystemClock system;
  const auto* bindings = dynamic_cast<const BuiltinBindings*>(CurrentBindings());
  return bindings && bindings->clock ? *bindings->clock : system;
}

}  // namespace tavrel
