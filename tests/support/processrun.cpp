#include "tests/support/processrun.h"

#include <QProcess>

namespace host::testing {

ProcessRun runProcess(const QString& program, const QStringList& arguments, const ProcessOptions& options) {
  QProcess process;
  if (!options.folder.isEmpty()) process.setWorkingDirectory(options.folder);
  if (!options.environment.isEmpty()) process.setProcessEnvironment(options.environment);
  process.start(program, arguments);
  process.write(options.input);
  process.closeWriteChannel();
  ProcessRun run;
  if (!process.waitForFinished(options.timeoutMs)) return run;
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace host::testing
