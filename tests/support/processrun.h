#pragma once
// A program run to its end as a test runs the quennet executable or a tool: its
// exit status and everything it wrote. The status is -1 when it crashed or did not
// end within the time given.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace host::testing {

struct ProcessRun {
  int status = -1;
  QString out;
  QString err;
};

struct ProcessOptions {
  QString folder;                   // where it runs; "" = this process's folder
  QProcessEnvironment environment;  // empty = this process's own
  QByteArray input;                 // written to its standard input, which is then closed
  int timeoutMs = 60000;
};

ProcessRun runProcess(const QString& program, const QStringList& arguments, const ProcessOptions& options = {});

}  // namespace host::testing
