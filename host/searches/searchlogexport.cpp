#include "host/searches/searchlogexport.h"

#include <QSaveFile>

#include "host/store/lockholder.h"
#include "host/tables/storechoice.h"
#include "host/transfer/csvwriter.h"
#include "host/transfer/formulaguard.h"
#include "host/transfer/xlsxworkbook.h"

namespace host {

namespace {

QList<QStringList> facts() {
  return {{QStringLiteral("Catalogue"), sessionCatalogue()},
          {QStringLiteral("Exported by"), LockHolder::self().user + QStringLiteral(" on ") + LockHolder::self().host},
          {QStringLiteral("Exported at"), searchTimeNow()}};
}

QStringList guarded(QStringList row) {
  for (QString& value : row) value = guardFormula(value);
  return row;
}

bool writeCsv(const QList<SearchLogEntry>& entries, const QString& path, Status* error) {
  QSaveFile file(path);
  auto failed = [&] {
    *error = {StatusCode::Io, QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return failed();
  {
    CsvWriter writer(&file);
    bool written = writer.writeByteOrderMark();
    for (const QStringList& fact : facts()) written = written && writer.writeRecord(guarded(fact));
    written = written && writer.writeRecord({}) && writer.writeRecord(searchLogColumns());
    for (const SearchLogEntry& entry : entries) written = written && writer.writeRecord(guarded(searchLogRow(entry)));
    if (!written || !writer.flush()) return failed();
  }
  return file.commit() || failed();
}

bool writeXlsx(const QList<SearchLogEntry>& entries, const QString& path, Status* error) {
  XlsxWorkbook book;
  bool written =
      book.open(path) && book.addSheet(QStringLiteral("Search Log"), true) && book.writeRow(searchLogColumns());
  for (const SearchLogEntry& entry : entries) written = written && book.writeRow(searchLogRow(entry));
  written = written && book.addSheet(QStringLiteral("About"), false);
  for (const QStringList& fact : facts()) written = written && book.writeRow(fact);
  if (written && book.close()) return true;
  *error = book.lastError();
  return false;
}

}  // namespace

QStringList searchLogColumns() {
  return {
      QStringLiteral("No."),  QStringLiteral("User"),   QStringLiteral("Machine"), QStringLiteral("Time (UTC)"),
      QStringLiteral("Kind"), QStringLiteral("Search"), QStringLiteral("Found"),   QStringLiteral("Digest (SHA-256)")};
}

QStringList searchLogRow(const SearchLogEntry& entry) {
  return {
      QString::number(entry.sequence), entry.user,  entry.machine, entry.time, searchKindCode(entry.kind), entry.text,
      QString::number(entry.found),    entry.digest};
}

bool exportSearchLog(const QList<SearchLogEntry>& entries, const QString& path, Status* error) {
  if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return writeXlsx(entries, path, error);
  return writeCsv(entries, path, error);
}

}  // namespace host
