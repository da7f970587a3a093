#include "app/transfercommands.h"

#include <QDir>

#include "app/transferlayout.h"
#include "host/session.h"
#include "host/transfer/backup.h"
#include "host/transfer/csvexport.h"
#include "host/transfer/exporter.h"
#include "host/transfer/importer.h"
#include "records/catalogue.h"

namespace {

constexpr qint64 kProgressFrom = 10000;

void useFolders(const TransferFolders& folders) {
  host::Session& session = host::Session::current();
  session.setWorkDir(folders.workDir.isEmpty() ? QDir::currentPath() : folders.workDir);
  if (!folders.privDir.isEmpty()) session.setPrivDir(folders.privDir);
}

// Progress on err, when there is enough to wait for: "\rexport: 12000 / 100000".
auto progressTo(QTextStream& err, const QString& what) {
  return [&err, what](qint64 done, qint64 total) {
    if (total > kProgressFrom) {
      err << '\r' << what << ": " << done << " / " << total;
      if (done == total) err << '\n';
      err.flush();
    }
    return true;
  };
}

}  // namespace

int runExportCommand(const ExportCommandOptions& options, QTextStream& out, QTextStream& err) {
  useFolders(options.folders);
  host::Exporter::Format format = host::Exporter::formatOf(options.output);
  if (options.format == QLatin1String("csv")) {
    format = host::Exporter::Format::Csv;
  } else if (options.format == QLatin1String("xlsx")) {
    format = host::Exporter::Format::Xlsx;
  } else if (!options.format.isEmpty()) {
    err << "export: --format takes csv or xlsx, not \"" << options.format << "\"\n";
    return 2;
  }
  host::ExportSelection selection;
  host::Status status;
  if (options.idsFromHits &&
      !host::ExportSelection::fromHitTable(QStringLiteral(":PRIV:") + records::kHitTable, &selection, &status)) {
    err << "export: cannot read the hits of the last search: " << status.message() << '\n';
    return 1;
  }
  host::Exporter exporter(catalogueLayout());
  const QString output = QFileInfo(options.output).absoluteFilePath();
  if (!exporter.run(output, format, selection, progressTo(err, QStringLiteral("export")))) {
    err << "export: " << exporter.lastError().message() << "; nothing was written\n";
    return 1;
  }
  out << "Exported " << exporter.written() << " documents" << (selection.fromSearch ? " found by the last search" : "")
      << " to " << QDir::toNativeSeparators(output);
  if (format == host::Exporter::Format::Csv)
    out << " (what produced them: " << QDir::toNativeSeparators(host::CsvExport::factsPath(output)) << ")";
  out << '\n';
  return 0;
}

int runImportCommand(const ImportCommandOptions& options, QTextStream& out, QTextStream& err) {
  useFolders(options.folders);
  host::Importer importer(catalogueLayout());
  host::Importer::Options run;
  run.mapFile = options.mapFile;
  run.dryRun = options.dryRun;
  run.skipBad = options.skipBad;
  run.addToLists = options.addToLists;
  run.progress = progressTo(err, QStringLiteral("import"));
  const bool done = importer.run(options.file, run);
  out << importer.report().text();
  if (!done && !importer.report().fileError.isEmpty()) err << "import: " << importer.report().fileError << '\n';
  if (importer.report().hasUnknownValues() && !options.addToLists)
    out << "To add the values that the lookup lists do not hold, import with --add-to-lists.\n";
  return done ? 0 : 1;
}

int runBackupCommand(const TransferFolders& folders, const QString& destination, QTextStream& out, QTextStream& err) {
  useFolders(folders);
  host::CatalogueBackup backup(catalogueLayout());
  if (!backup.make(host::Session::current().workDir(), destination)) {
    err << "backup: " << backup.lastError().message() << "; no backup was made\n";
    return 1;
  }
  const host::BackupManifest& manifest = backup.manifest();
  out << "Backed up " << manifest.tables.size() << " tables into "
      << QDir::toNativeSeparators(QFileInfo(destination).absoluteFilePath()) << ":\n";
  for (const host::BackupManifest::Table& table : manifest.tables)
    out << "  " << table.file << ": " << table.records << " records\n";
  out << "  " << manifest.counterTable << " holds " << manifest.counter << "\n";
  out << "Restore it with: quennet init NEWFOLDER --from " << QDir::toNativeSeparators(destination) << '\n';
  return 0;
}
