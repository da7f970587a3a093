#include "app/searchcommands.h"

#include <QDir>
#include <QFileInfo>

#include "app/hostcommands.h"
#include "host/searches/savedsearches.h"
#include "host/searches/searchlog.h"
#include "host/searches/searchlogexport.h"

namespace {

// A text on one line of a tab-separated listing.
QString oneLine(QString text) {
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text;
}

void printRow(QTextStream& out, const QStringList& row) {
  QStringList cells;
  for (const QString& cell : row) cells << oneLine(cell);
  out << cells.join(QLatin1Char('\t')) << '\n';
}

}  // namespace

int runSearchesCommand(const CommandCall& call) {
  if (!applyFolders(call)) return 1;
  host::SavedSearches saved;
  QList<host::SavedSearch> searches;
  if (!saved.list(&searches)) {
    call.err << "searches: the saved searches cannot be read: " << saved.lastError().message() << '\n';
    return 1;
  }
  if (searches.isEmpty()) {
    call.out << "There are no saved searches in this catalogue.\n";
    return 0;
  }
  printRow(call.out, {QStringLiteral("Name"), QStringLiteral("Whose"), QStringLiteral("Kind"),
                      QStringLiteral("Saved by"), QStringLiteral("Saved at (UTC)"), QStringLiteral("Search")});
  for (const host::SavedSearch& search : searches) {
    printRow(call.out, {search.name, search.team ? QStringLiteral("team") : QStringLiteral("mine"),
                        host::searchKindCode(search.kind), search.savedBy, search.savedAt, search.text});
  }
  return 0;
}

int runLogCommand(const CommandCall& call) {
  qint64 limit = 0;
  if (call.isSet(QStringLiteral("limit"))) {
    bool ok = false;
    limit = call.value(QStringLiteral("limit")).toLongLong(&ok);
    if (!ok || limit < 1)
      return call.refuse(QStringLiteral("--limit needs a number of entries above 0, not \"%1\"")
                             .arg(call.value(QStringLiteral("limit"))));
  }
  if (!applyFolders(call)) return 1;
  host::SearchLog log;
  QList<host::SearchLogEntry> entries;
  if (!log.entries(limit, &entries)) {
    call.err << "log: the search log cannot be read: " << log.lastError().message() << '\n';
    return 1;
  }
  const QString output = call.value(QStringLiteral("out"));
  if (!output.isEmpty()) {
    const QString path = QFileInfo(output).absoluteFilePath();
    host::Status error;
    if (!host::exportSearchLog(entries, path, &error)) {
      call.err << "log: " << error.message() << "; nothing was written\n";
      return 1;
    }
    call.out << "Wrote " << entries.size() << " entries of the search log to " << QDir::toNativeSeparators(path)
             << '\n';
    return 0;
  }
  if (entries.isEmpty()) {
    call.out << "No search has been logged in this catalogue.\n";
    return 0;
  }
  printRow(call.out, host::searchLogColumns());
  for (const host::SearchLogEntry& entry : entries) printRow(call.out, host::searchLogRow(entry));
  return 0;
}
