// The local calendar time, for time stamps in the log and file names.
#pragma once

#include "app/frame/fixed_texts.h"

namespace orvex::app {

[[nodiscard]] LocalTime CurrentLocalTime();

}  // namespace orvex::app
