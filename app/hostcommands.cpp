#include "app/hostcommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "app/driver.h"
#include "app/mainwindow.h"
#include "app/modules.h"
#include "app/printingsink.h"
#include "app/printsettings.h"
#include "app/startupcheck.h"
#include "app/windowsink.h"
#include "host/forms/formregistry.h"
#include "host/reports/report.h"
#include "host/session.h"

namespace {

// A headless run: the start-up check's boxes are the first lines of the transcript,
// and a catalogue found damaged makes the run end with status 1; with no catalogue
// the script does not run at all.
int runCheckedScript(const QStringList& lines, QTextStream& out, QTextStream& err) {
  PrintingSink startUpSink(out);
  host::setMessageSink(&startUpSink);
  const StartUpCheck check = checkAtStartUp(&err);
  host::setMessageSink(nullptr);
  if (check == StartUpCheck::NoCatalogue) return 1;
  Driver driver(out);
  const int code = driver.run(lines);
  return check == StartUpCheck::Ready ? code : std::max(code, 1);
}

}  // namespace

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
  if (checkAtStartUp(nullptr) == StartUpCheck::NoCatalogue) {
    host::setMessageSink(nullptr);
    return 1;
  }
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
  return runCheckedScript(lines, out, err);
}

int runScriptCommand(const CommandLine& line, QTextStream& out) {
  applyFolders(line);
  registerModules();
  QString name = line.argument;
  name.replace(QLatin1Char('"'), QString());
  QTextStream err(stderr);
  return runCheckedScript({QStringLiteral("run \"%1\"").arg(name)}, out, err);
}
