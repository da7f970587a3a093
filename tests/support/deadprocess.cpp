#include "deadprocess.h"

#include <QProcess>

namespace host::testing {

qint64 deadProcessId() {
  QProcess process;
  process.start(QStringLiteral("true"), {});
  process.waitForStarted();
  const qint64 pid = process.processId();
  process.waitForFinished();
  return pid;
}

}  // namespace host::testing
