#pragma once
// The quennet command line:
//   quennet [--workdir DIR] [--privdir DIR] [--print-to-pdf DIR]    start the host (runs KICKOFF)
//   quennet [options] run SCRIPT                                    run one script, print what it says
//   quennet [options] drive [--strict] SCRIPT|-                     run a driver script (docs/driver.md)
//   quennet init DIR [--demo N]                                     make a new working directory
// The options may stand before or after the sub-command's name.

#include <QString>
#include <QStringList>

struct CommandLine {
  enum class Command { Host, Run, Drive, Init, Help };
  Command command = Command::Host;
  QString workDir;            // "" = the current folder
  QString privDir;            // "" = the per-user default
  QString pdfDir;             // "" = print to the printer
  QString argument;           // the script for run and drive
  bool strict = false;        // drive --strict: exit 1 after any "ERROR" box
  QStringList initArguments;  // everything after "init"
};

// Parses arguments (without the program name). False with a reason for an unknown
// option, a missing value or a sub-command without its argument.
bool parseCommandLine(const QStringList& arguments, CommandLine* line, QString* error);
QString usageText();
