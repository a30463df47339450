// The local time from the system clock.
#include "app/runs/local_clock.h"

#include <windows.h>

namespace orvex::app {

LocalTime CurrentLocalTime() {
  SYSTEMTIME now {};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace orvex::app
