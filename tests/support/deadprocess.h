#pragma once
// The process number of a process that has run and ended here, for tests of what a
// dead process left behind (leftover files, staging, locks). A number that no longer
// runs, as a crash would leave it.

#include <QtGlobal>

namespace host::testing {

qint64 deadProcessId();

}  // namespace host::testing
