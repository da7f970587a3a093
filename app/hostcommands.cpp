#include "app/hostcommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/driver.h"
#include "app/mainwindow.h"
#include "app/modules.h"
#include "app/printsettings.h"
#include "app/windowsink.h"
#include "host/forms/formregistry.h"
#include "host/reports/report.h"
#include "host/session.h"

void applyFolders(const CommandLine& line) {
  host::Session& session = host::Session::current();
  session.setWorkDir(line.workDir.isEmpty() ? QDir::currentPath() : line.workDir);
  if (!line.privDir.isEmpty()) session.setPrivDir(line.privDir);
  if (!line.pdfDir.isEmpty()) host::setPrintToPdfDirectory(line.pdfDir);
}

int runHost(const CommandLine& line) {
  applyFolders(line);
  if (line.pdfDir.isEmpty()) host::setPrintToPdfDirectory(printsettings::savedPdfDirectory());
  registerModules();
  MainWindow window;
  WindowSink sink(&window);
  host::setMessageSink(&sink);
  window.show();
  host::runScript(QStringLiteral("KICKOFF"));
  const int code = QApplication::exec();
  host::setMessageSink(nullptr);
  return code;
}

int runDrive(const CommandLine& line, QTextStream& out, QTextStream& err) {
  applyFolders(line);
  registerModules();
  QFile file;
  bool opened = false;
  if (line.argument == QLatin1String("-")) {
    opened = file.open(stdin, QIODevice::ReadOnly | QIODevice::Text);
  } else {
    file.setFileName(line.argument);
    opened = file.open(QIODevice::ReadOnly | QIODevice::Text);
  }
  if (!opened) {
    err << "quennet: cannot read the script " << line.argument << ": " << file.errorString() << '\n';
    return 2;
  }
  const QString text = QString::fromUtf8(file.readAll());
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  Driver driver(out);
  driver.setStrict(line.strict);
  return driver.run(lines);
}

int runScriptCommand(const CommandLine& line, QTextStream& out) {
  applyFolders(line);
  registerModules();
  QString name = line.argument;
  name.replace(QLatin1Char('"'), QString());
  Driver driver(out);
  return driver.run({QStringLiteral("run \"%1\"").arg(name)});
}
