#include "app/commandline.h"

QString usageText() {
  return QStringLiteral(
      "usage: quennet [--workdir DIR] [--privdir DIR] [--print-to-pdf DIR]\n"
      "       quennet [options] run SCRIPT\n"
      "       quennet [options] drive [--strict] SCRIPT|-\n"
      "       quennet init DIR [--demo N]\n");
}

bool parseCommandLine(const QStringList& arguments, CommandLine* line, QString* error) {
  *line = CommandLine();
  if (!arguments.isEmpty() && arguments.first() == QLatin1String("init")) {
    line->command = CommandLine::Command::Init;
    line->initArguments = arguments.mid(1);
    return true;
  }
  QStringList rest;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    QString* target = nullptr;
    if (argument == QLatin1String("--workdir")) target = &line->workDir;
    if (argument == QLatin1String("--privdir")) target = &line->privDir;
    if (argument == QLatin1String("--print-to-pdf")) target = &line->pdfDir;
    if (target) {
      if (i + 1 >= arguments.size()) {
        *error = argument + QStringLiteral(" needs a folder");
        return false;
      }
      *target = arguments[++i];
    } else if (argument == QLatin1String("--strict")) {
      line->strict = true;
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      line->command = CommandLine::Command::Help;
      return true;
    } else if (argument.startsWith(QLatin1String("--"))) {
      *error = QStringLiteral("unknown option ") + argument;
      return false;
    } else {
      rest.append(argument);
    }
  }
  if (rest.isEmpty()) return true;
  const QString command = rest.takeFirst();
  if (command == QLatin1String("run")) {
    line->command = CommandLine::Command::Run;
  } else if (command == QLatin1String("drive")) {
    line->command = CommandLine::Command::Drive;
  } else {
    *error = QStringLiteral("unknown command ") + command;
    return false;
  }
  if (rest.size() != 1) {
    *error = command + (rest.isEmpty() ? QStringLiteral(" needs one argument") : QStringLiteral(" takes one argument"));
    return false;
  }
  if (line->strict && line->command != CommandLine::Command::Drive) {
    *error = QStringLiteral("--strict is an option of drive");
    return false;
  }
  line->argument = rest.first();
  return true;
}
