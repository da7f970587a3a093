#pragma once
// Command: one entry of quennet's table of commands (commandtable.h). An entry holds
// everything about its command in one place: the name a user types, the line that
// `quennet --help` shows, the options and arguments it takes (from which `quennet
// help NAME` and its usage line are written), the application it needs and the
// function that does it. The command line (commandline.h) parses against the entry,
// so a handler sees only options the entry declared and a number of arguments within
// its bounds.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

struct CommandCall;

struct Command {
  // What must exist before the handler runs.
  enum class Application {
    Core,      // a QCoreApplication: no widgets
    Headless,  // a QApplication on the offscreen platform: the forms run without a display
    Window,    // a QApplication on the user's display; refused, with advice, when there is none
  };

  QString name;         // what the user types ("init"); empty for quennet without a command
  QString summary;      // one line in `quennet --help`
  QString arguments;    // the arguments after the name as the usage line shows them ("DIR", "SCRIPT|-")
  QString description;  // what `quennet help NAME` says below the usage line
  QList<QCommandLineOption> options;
  int minimumArguments = 0;
  int maximumArguments = 0;
  Application application = Application::Core;
  // Does the command; returns the process's exit status.
  std::function<int(const CommandCall&)> run;
};

// What a handler is given: the parsed options and arguments, and where to write.
struct CommandCall {
  const Command& command;
  const QCommandLineParser& parser;
  QStringList arguments;  // the arguments after the command's name, in order
  QTextStream& out;
  QTextStream& err;

  // An option the command does not declare reads as not given, so that code shared
  // by several commands may ask for an option only some of them take.
  QString value(const QString& option) const { return declares(option) ? parser.value(option) : QString(); }
  QStringList values(const QString& option) const { return declares(option) ? parser.values(option) : QStringList(); }
  bool isSet(const QString& option) const { return declares(option) && parser.isSet(option); }
  bool declares(const QString& option) const;
  // For a command line the handler cannot do (a value out of range): writes
  // "quennet NAME: REASON" and the command's usage to err and returns 2.
  int refuse(const QString& reason) const;
};

// Options that several commands share, declared once so that they read the same
// everywhere: the catalogue folder, the private folder, the PDF folder and the team
// role of a catalogue made on a server.
QCommandLineOption workDirOption();
QCommandLineOption privDirOption();
QCommandLineOption printToPdfOption();
QCommandLineOption teamOption();
