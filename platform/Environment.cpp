#include "platform/Environment.h"

#include "platform/Clock.h"
#include "platform/ExePath.h"

namespace utimport {

Environment Environment::Machine() {
  return Environment{LocalNow, SleepMilliseconds, ExecutableDir(), ExecutableName()};
}

}  // namespace utimport
