#include "app/commandtable.h"

#include "app/hostcommands.h"
#include "app/initcommand.h"

QCommandLineOption workDirOption() {
  return QCommandLineOption(QStringLiteral("workdir"),
                            QStringLiteral("The catalogue folder (default: the current folder)."),
                            QStringLiteral("DIR"));
}

QCommandLineOption privDirOption() {
  return QCommandLineOption(
      QStringLiteral("privdir"),
      QStringLiteral("Your private folder, :PRIV:, for your work tables (default: a folder of your own; "
                     "it is made when missing)."),
      QStringLiteral("DIR"));
}

QCommandLineOption printToPdfOption() {
  return QCommandLineOption(QStringLiteral("print-to-pdf"),
                            QStringLiteral("Write every print as a PDF file into DIR instead of printing it."),
                            QStringLiteral("DIR"));
}

const QList<Command>& commandTable() {
  static const QList<Command> table = {
      {
          .name = QStringLiteral("init"),
          .summary = QStringLiteral("Make a new, empty catalogue in a folder"),
          .arguments = QStringLiteral("DIR"),
          .description =
              QStringLiteral("Makes every catalogue table in DIR (made when missing), with the counter at 1, the "
                             "lookup lists seeded and the report template. DIR must not hold a catalogue yet."),
          .options = {QCommandLineOption(QStringLiteral("demo"),
                                         QStringLiteral("Add N fictional documents, the same on every run."),
                                         QStringLiteral("N"))},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Core,
          .run = runInit,
      },
      {
          .name = QStringLiteral("run"),
          .summary = QStringLiteral("Run one script (WORKPREP) without a window, print what it says"),
          .arguments = QStringLiteral("SCRIPT"),
          .description =
              QStringLiteral("Runs the script SCRIPT without a window and prints its boxes and status texts as the "
                             "driver's transcript does (docs/driver.md). `quennet run WORKPREP` prepares your private "
                             "folder."),
          .options = {workDirOption(), privDirOption(), printToPdfOption()},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Headless,
          .run = runScriptCommand,
      },
      {
          .name = QStringLiteral("drive"),
          .summary = QStringLiteral("Run a script of user actions without a window, print a transcript"),
          .arguments = QStringLiteral("SCRIPT|-"),
          .description =
              QStringLiteral("Runs the forms without a window from a script of commands (open, set, push, ...) and "
                             "prints one line for each thing that happens; - reads the script from standard input. "
                             "docs/driver.md describes the format. Exits with status 1 when a command failed, "
                             "and with --strict also when an ERROR box was shown."),
          .options = {workDirOption(), privDirOption(), printToPdfOption(),
                      QCommandLineOption(QStringLiteral("strict"),
                                         QStringLiteral("Exit with status 1 when any ERROR box was shown."))},
          .minimumArguments = 1,
          .maximumArguments = 1,
          .application = Command::Application::Headless,
          .run = runDrive,
      },
  };
  return table;
}

const Command& windowCommand() {
  static const Command window = {
      .name = QString(),
      .summary = QStringLiteral("Open Quennet's window on the catalogue"),
      .arguments = QString(),
      .description = QString(),
      .options = {workDirOption(), privDirOption(), printToPdfOption()},
      .minimumArguments = 0,
      .maximumArguments = 0,
      .application = Command::Application::Window,
      .run = runHost,
  };
  return window;
}

const Command* findCommand(const QString& name) {
  for (const Command& command : commandTable()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}
