#include "host/transfer/termreportexport.h"

#include <QSaveFile>

#include "host/tables/storechoice.h"
#include "host/transfer/csvwriter.h"
#include "host/transfer/exporter.h"
#include "host/transfer/formulaguard.h"
#include "host/transfer/xlsxworkbook.h"

namespace host {

namespace {

QList<QStringList> factRows(const SearchTermReport& report) {
  return {
      {sessionOnServer() ? QStringLiteral("Catalogue on a server") : QStringLiteral("Catalogue folder"),
       report.catalogue},
      {QStringLiteral("User"), report.user},
      {QStringLiteral("Run"), report.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
      {QStringLiteral("Queries"), QString::number(report.lines.size())},
      {QStringLiteral("Distinct documents"), QString::number(report.total)},
  };
}

bool writeCsv(const QString& path, const SearchTermReport& report, Status* error) {
  QSaveFile file(path);
  bool written = file.open(QIODevice::WriteOnly);
  {
    CsvWriter csv(&file);
    auto write = [&](const QStringList& fields) {
      QStringList guarded;
      for (const QString& field : fields) guarded << guardFormula(field);
      written = written && csv.writeRecord(guarded);
    };
    written = written && csv.writeByteOrderMark();
    for (const QStringList& row : factRows(report)) write(row);
    write({});
    write(searchTermHeader());
    for (const QStringList& row : searchTermRows(report)) write(row);
    written = written && csv.flush();
  }
  if (!written || !file.commit()) {
    *error = Status(StatusCode::Io, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return false;
  }
  return true;
}

bool writeXlsx(const QString& path, const SearchTermReport& report, Status* error) {
  XlsxWorkbook book;
  bool written =
      book.open(path) && book.addSheet(QStringLiteral("Search Terms"), true) && book.writeRow(searchTermHeader());
  for (const QStringList& row : searchTermRows(report)) written = written && book.writeRow(row);
  written = written && book.addSheet(QStringLiteral("Report"), false);
  for (const QStringList& row : factRows(report)) written = written && book.writeRow(row);
  if (written) {
    book.setColumnWidth(0, 24);
    book.setColumnWidth(1, 60);
  }
  if (!written || !book.close()) {
    *error = book.lastError();
    return false;
  }
  return true;
}

}  // namespace

QStringList searchTermHeader() {
  return {QStringLiteral("Line"), QStringLiteral("Query"), QStringLiteral("Documents with hits"),
          QStringLiteral("Unique hits")};
}

QList<QStringList> searchTermRows(const SearchTermReport& report) {
  QList<QStringList> rows;
  for (const SearchTermReport::Line& line : report.lines)
    rows.append(
        {QString::number(line.lineNumber), line.query, QString::number(line.hits), QString::number(line.unique)});
  rows.append({QString(), QStringLiteral("Distinct documents"), QString::number(report.total), QString()});
  return rows;
}

bool writeSearchTermReport(const QString& path, const SearchTermReport& report, Status* error) {
  return Exporter::formatOf(path) == Exporter::Format::Xlsx ? writeXlsx(path, report, error)
                                                            : writeCsv(path, report, error);
}

}  // namespace host
