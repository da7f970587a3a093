#include "app/fulltextcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/hostcommands.h"
#include "app/transferlayout.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/searchtermreport.h"
#include "host/transfer/csvexport.h"
#include "host/transfer/exporter.h"
#include "host/transfer/termreportexport.h"

namespace {

constexpr int kCannotParse = 2;
constexpr int kCannotRead = 3;

// The IDs, one a line, to the file or (path "") to out.
int writeIds(const CommandCall& call, const QString& path, const QVector<qint64>& ids) {
  QString text;
  for (qint64 id : ids) text += QString::number(id) + QLatin1Char('\n');
  if (path.isEmpty()) {
    call.out << text;
    return 0;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    call.err << "find: cannot write " << QDir::toNativeSeparators(path) << ": " << file.errorString() << '\n';
    return 1;
  }
  return 0;
}

int exportHits(const CommandCall& call, const QString& path, host::Exporter::Format format, const QString& query,
               const QVector<qint64>& ids) {
  host::ExportSelection selection;
  selection.fromSearch = true;
  selection.query = query;
  selection.nothing = ids.isEmpty();
  QStringList keys;
  for (qint64 id : ids) keys << QString::number(id);
  if (!keys.isEmpty()) selection.filter.insert(QStringLiteral("ID"), keys.join(QStringLiteral(" OR ")));
  host::Exporter exporter(catalogueLayout());
  const bool exported = exporter.run(path, format, selection);
  for (const QString& note : exporter.notes()) call.err << note << '\n';
  if (!exported) {
    call.err << "find: " << exporter.lastError().message() << "; nothing was written\n";
    return 1;
  }
  call.out << "Exported " << exporter.written() << " documents found by " << query << " to "
           << QDir::toNativeSeparators(path);
  if (format == host::Exporter::Format::Csv)
    call.out << "\nWhat produced them is in " << QDir::toNativeSeparators(host::CsvExport::factsPath(path));
  call.out << '\n';
  return 0;
}

}  // namespace

int runFind(const CommandCall& call) {
  qint64 limit = -1;
  if (call.isSet(QStringLiteral("limit"))) {
    bool ok = false;
    limit = call.value(QStringLiteral("limit")).toLongLong(&ok);
    if (!ok || limit < 0)
      return call.refuse(
          QStringLiteral("--limit takes a number of documents, not \"%1\"").arg(call.value(QStringLiteral("limit"))));
  }
  const QString format =
      call.isSet(QStringLiteral("format")) ? call.value(QStringLiteral("format")).toLower() : QStringLiteral("ids");
  if (format != QLatin1String("ids") && format != QLatin1String("csv") && format != QLatin1String("xlsx"))
    return call.refuse(QStringLiteral("--format takes ids, csv or xlsx, not \"%1\"").arg(format));
  const QString out =
      call.isSet(QStringLiteral("out")) ? QFileInfo(call.value(QStringLiteral("out"))).absoluteFilePath() : QString();
  if (format != QLatin1String("ids") && out.isEmpty())
    return call.refuse(QStringLiteral("--format %1 writes a file: name it with --out FILE").arg(format));
  if (!applyFolders(call)) return kCannotRead;

  const QString query = call.arguments.first();
  host::FullTextSearch search;
  host::FullTextHits hits;
  if (!search.run(query, host::FullTextOrder::Rank, limit, &hits)) {
    if (search.lastError().code() == host::StatusCode::Syntax) {
      call.err << "find: " << search.errorText() << '\n';
      return kCannotParse;
    }
    call.err << "find: cannot search the full-text index: " << search.errorText() << '\n';
    return kCannotRead;
  }
  if (format == QLatin1String("ids")) return writeIds(call, out, hits.ids);
  return exportHits(call, out,
                    format == QLatin1String("xlsx") ? host::Exporter::Format::Xlsx : host::Exporter::Format::Csv, query,
                    hits.ids);
}

int runTerms(const CommandCall& call) {
  const QString out =
      call.isSet(QStringLiteral("out")) ? QFileInfo(call.value(QStringLiteral("out"))).absoluteFilePath() : QString();
  QFile file(call.arguments.first());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    call.err << "terms: cannot read " << QDir::toNativeSeparators(call.arguments.first()) << ": " << file.errorString()
             << '\n';
    return 1;
  }
  const QList<host::SearchTermReport::Line> lines = host::searchTermLines(QString::fromUtf8(file.readAll()));
  if (!applyFolders(call)) return kCannotRead;
  host::SearchTermReport report;
  host::Status error;
  if (!host::makeSearchTermReport(lines, &report, &error)) {
    call.err << "terms: " << error.message() << "; no report was made\n";
    return error.code() == host::StatusCode::Syntax || lines.isEmpty() ? kCannotParse : kCannotRead;
  }
  call.out << host::searchTermHeader().join(QLatin1Char('\t')) << '\n';
  for (const QStringList& row : host::searchTermRows(report)) call.out << row.join(QLatin1Char('\t')) << '\n';
  if (out.isEmpty()) return 0;
  if (!host::writeSearchTermReport(out, report, &error)) {
    call.err << "terms: " << error.message() << "; no file was written\n";
    return 1;
  }
  call.out << "The report was written to " << QDir::toNativeSeparators(out) << '\n';
  return 0;
}
