#include "host/store/lockwait.h"

namespace host {

int recordLockWaitMs() {
  bool ok = false;
  const int wait = qEnvironmentVariableIntValue("QUENNET_LOCK_WAIT_MS", &ok);
  return ok && wait >= 0 ? wait : kDefaultLockWaitMs;
}

}  // namespace host
