#include "app/hostcommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "app/cataloguemenu.h"
#include "app/cataloguesession.h"
#include "app/driver.h"
#include "app/initcommand.h"
#include "app/mainwindow.h"
#include "app/modules.h"
#include "app/printingsink.h"
#include "app/printsettings.h"
#include "app/recentcatalogues.h"
#include "app/startupcheck.h"
#include "app/windowsink.h"
#include "host/forms/formregistry.h"
#include "host/reports/report.h"
#include "host/session.h"
#include "host/tables/privatefolderclaim.h"
#include "host/tables/storechoice.h"

namespace {

// A headless run: the start-up check's boxes are the first lines of the transcript,
// and a catalogue found damaged makes the run end with status 1; with no catalogue
// the script does not run at all.
int runCheckedScript(const CommandCall& call, const QStringList& lines, bool strict) {
  PrintingSink startUpSink(call.out);
  host::setMessageSink(&startUpSink);
  const StartUpCheck check = checkAtStartUp(&call.err);
  host::setMessageSink(nullptr);
  if (startUpStops(check)) return 1;
  Driver driver(call.out);
  driver.setStrict(strict);
  const int code = driver.run(lines);
  host::releasePrivateFolder();
  return check == StartUpCheck::Ready ? code : std::max(code, 1);
}

// The box a user of the window would get when the catalogue cannot be opened, on the
// transcript, before the run ends with status 1.
int refuseUnopenedCatalogue(const CommandCall& call, const QString& failure) {
  if (failure.isEmpty()) return 1;
  PrintingSink sink(call.out);
  host::setMessageSink(&sink);
  host::msgInfo(QStringLiteral("ERROR"), failure);
  host::setMessageSink(nullptr);
  call.out.flush();
  return 1;
}

}  // namespace

bool applyFolders(const CommandCall& call, QString* failure) {
  host::Session& session = host::Session::current();
  const QString workDir = call.value(QStringLiteral("workdir"));
  const QString privDir = call.value(QStringLiteral("privdir"));
  const QString pdfDir = call.value(QStringLiteral("print-to-pdf"));
  QString why;
  if (!useCatalogue(workDir, &why)) {
    call.err << "quennet: cannot open the catalogue on the server: " << why << '\n';
    call.err.flush();
    if (failure) *failure = QStringLiteral("Cannot open the catalogue on the server:\n") + why;
    return false;
  }
  if (!privDir.isEmpty()) session.setPrivDir(privDir);
  if (!pdfDir.isEmpty()) host::setPrintToPdfDirectory(pdfDir);
  return true;
}

namespace {

// Without a catalogue on the command line and none in the current folder, the window
// opens the catalogue it opened last that is still there.
QString lastCatalogueStillThere() {
  for (const QString& catalogue : recentcatalogues::list()) {
    if (host::isServerCatalogue(catalogue) || !catalogueFileIn(QDir(catalogue)).isEmpty()) return catalogue;
  }
  return {};
}

}  // namespace

int runHost(const CommandCall& call) {
  QString failure;
  const bool opened = applyFolders(call, &failure);
  if (call.value(QStringLiteral("print-to-pdf")).isEmpty()) {
    host::setPrintToPdfDirectory(printsettings::savedPdfDirectory());
  }
  registerModules();
  MainWindow window;
  WindowSink sink(&window);
  host::setMessageSink(&sink);
  window.show();
  CatalogueMenu& catalogues = *window.catalogueMenu();
  // The catalogue the command line names wins; one that cannot be opened is said, and
  // the window stays, offering New and Open (started from a desktop, the user sees no
  // error stream).
  const bool named = !call.value(QStringLiteral("workdir")).isEmpty();
  if (!opened) {
    catalogues.showClosed();
    if (!failure.isEmpty()) host::msgInfo(QStringLiteral("ERROR"), failure);
  } else if (!named && catalogueFileIn(QDir::current()).isEmpty()) {
    catalogues.showClosed();
    if (const QString last = lastCatalogueStillThere(); !last.isEmpty()) catalogues.open(last);
  } else {
    catalogues.start();
  }
  const int code = QApplication::exec();
  host::releasePrivateFolder();
  host::setMessageSink(nullptr);
  return code;
}

int runDrive(const CommandCall& call) {
  QString failure;
  if (!applyFolders(call, &failure)) return refuseUnopenedCatalogue(call, failure);
  const QString script = call.arguments.first();
  registerModules();
  QFile file;
  bool opened = false;
  if (script == QLatin1String("-")) {
    opened = file.open(stdin, QIODevice::ReadOnly | QIODevice::Text);
  } else {
    file.setFileName(script);
    opened = file.open(QIODevice::ReadOnly | QIODevice::Text);
  }
  if (!opened) {
    call.err << "quennet: cannot read the script " << script << ": " << file.errorString() << '\n';
    return 2;
  }
  const QString text = QString::fromUtf8(file.readAll());
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return runCheckedScript(call, lines, call.isSet(QStringLiteral("strict")));
}

int runScriptCommand(const CommandCall& call) {
  QString failure;
  if (!applyFolders(call, &failure)) return refuseUnopenedCatalogue(call, failure);
  registerModules();
  QString name = call.arguments.first();
  name.replace(QLatin1Char('"'), QString());
  return runCheckedScript(call, {QStringLiteral("run \"%1\"").arg(name)}, false);
}
