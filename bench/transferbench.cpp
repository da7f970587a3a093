/*
 * Times the export of a fixed number of documents to CSV and XLSX and, if asked, the import of
 * that CSV into an empty catalogue. The import reads the file left by the last CSV export, so the
 * exports have to run first. During the import the session's working folder points at the new
 * catalogue and is put back afterwards. A run that goes wrong does not stop the measurement but
 * leaves its text in failure, where a later one replaces it.
 */
#include "bench/transferbench.h"

#include <QDir>

#include "app/commandline.h"
#include "app/commandtable.h"
#include "app/transferlayout.h"
#include "host/session.h"
#include "host/tables/tcursor.h"
#include "host/transfer/exporter.h"
#include "host/transfer/importer.h"

namespace bench {

namespace {

// The first kTransferRows IDs of the main table, as a search's hits would select them;
// empty (every record) when the catalogue holds no more than that.
host::ExportSelection firstDocuments() {
  host::ExportSelection selection;
  host::tCursor main;
  main.open(QStringLiteral("TAVOMAIN.DB"));
  // A catalogue of exactly kTransferRows records also takes this path and is exported whole.
  if (main.nRecords() <= kTransferRows) return selection;
  QString ids;
  qint64 taken = 0;
  main.scan([&] {
    if (taken > 0) ids += QStringLiteral(" OR ");
    ids += QString::number(main.fieldValue(1).toLongLong());
    // The callback's result tells the scan whether to go on. The ID is appended before the count
    // is tested, so the last one wanted is still included; three rows would give "1 OR 2 OR 3".
    return ++taken < kTransferRows;
  });
  selection.filter.insert(QStringLiteral("ID"), ids);
  selection.fromSearch = true;
  return selection;
}

// A new, empty catalogue in folder (removed first when it exists).
bool makeEmptyCatalogue(const QString& folder) {
  QDir(folder).removeRecursively();
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  // Runs the program's own init command inside this process; its output is caught in local strings
  // and dropped, and the exit code alone decides.
  return runCommand(*findCommand(QStringLiteral("init")), {folder}, outStream, errStream) == 0;
}

}  // namespace

TransferSamples measureTransfer(const QString& scratch, int runs, bool withImport) {
  TransferSamples samples;
  QDir().mkpath(scratch);
  const host::ExportSelection selection = firstDocuments();
  const QString label = selection.fromSearch ? QStringLiteral("100 000 hits") : QStringLiteral("100 000 documents");
  const QString csv = QDir(scratch).filePath(QStringLiteral("export.csv"));
  const QString xlsx = QDir(scratch).filePath(QStringLiteral("export.xlsx"));
  host::Exporter exporter(catalogueLayout());
  auto exportTo = [&](const QString& file, host::Exporter::Format format) {
    // Success alone is not enough: the row count must match too, so a catalogue with fewer
    // documents is reported as a failure and its times are not taken for a full export.
    if (!exporter.run(file, format, selection) || exporter.written() != kTransferRows)
      samples.failure =
          QStringLiteral("export: %1 (%2 rows)").arg(exporter.lastError().message()).arg(exporter.written());
  };
  samples.exportCsv =
      measure(QStringLiteral("export CSV, ") + label, runs, [&] { exportTo(csv, host::Exporter::Format::Csv); });
  samples.exportXlsx =
      measure(QStringLiteral("export XLSX, ") + label, runs, [&] { exportTo(xlsx, host::Exporter::Format::Xlsx); });
  if (!withImport) return samples;

  const QString workDir = host::Session::current().workDir();
  const QString target = QDir(scratch).filePath(QStringLiteral("import-catalogue"));
  host::Importer importer(catalogueLayout());
  // The second function is the untimed setup: before each run it makes the catalogue anew, so no
  // import meets the rows of the one before, and then moves the session there.
  samples.importCsv = measure(
      QStringLiteral("import CSV, 100 000 rows into a new catalogue"), runs,
      [&] {
        if (!importer.run(csv, {}) || importer.report().toImport != kTransferRows)
          samples.failure = QStringLiteral("import: ") + importer.report().text();
      },
      [&] {
        if (!makeEmptyCatalogue(target)) samples.failure = QStringLiteral("cannot make ") + target;
        host::Session::current().setWorkDir(target);
      });
  // The session must leave the target before that folder is deleted.
  host::Session::current().setWorkDir(workDir);
  QDir(target).removeRecursively();
  return samples;
}

}  // namespace bench
