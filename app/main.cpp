// quennet: opens the host's window, or runs one of the commands of the table
// (init, run, drive, ...); see commandline.h and commandtable.h.

#include <QTextStream>
#include <cstdio>

#include "app/commandline.h"
#include "app/quietmessages.h"

int main(int argc, char** argv) {
  installQuietMessageHandler();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  QTextStream out(stdout);
  QTextStream err(stderr);
  return runCommandLine(arguments, argc, argv, out, err);
}
