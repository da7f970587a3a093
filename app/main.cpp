// quennet: starts the host, or runs a sub-command (init, run, drive); see commandline.h.

#include <QApplication>
#include <QTextStream>
#include <cstdio>

#include "app/commandline.h"
#include "app/hostcommands.h"
#include "app/initcommand.h"

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  QTextStream out(stdout);
  QTextStream err(stderr);
  CommandLine line;
  QString error;
  if (!parseCommandLine(arguments, &line, &error)) {
    err << "quennet: " << error << '\n' << usageText();
    return 2;
  }
  switch (line.command) {
    case CommandLine::Command::Help:
      out << usageText();
      return 0;
    case CommandLine::Command::Init: {
      QCoreApplication core(argc, argv);
      return runInitCommand(line.initArguments, out, err);
    }
    case CommandLine::Command::Run:
    case CommandLine::Command::Drive:
      // Headless: no window system is needed, whatever the environment says.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      break;
    case CommandLine::Command::Host:
#ifdef Q_OS_LINUX
      // Without a display Qt would abort with a terse message; say what to do.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
          qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        err << "quennet: there is no display here. Run Quennet on a desktop, or under a virtual one:\n"
            << "  xvfb-run -a quennet " << arguments.join(QLatin1Char(' ')) << '\n';
        return 1;
      }
#endif
      break;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quennet"));
  if (line.command == CommandLine::Command::Run) return runScriptCommand(line, out);
  if (line.command == CommandLine::Command::Drive) return runDrive(line, out, err);
  return runHost(line);
}
