#include "app/transfercommands.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>

#include "app/hostcommands.h"
#include "app/transferlayout.h"
#include "host/session.h"
#include "host/tables/privatefolderclaim.h"
#include "host/transfer/backup.h"
#include "host/transfer/csvexport.h"
#include "host/transfer/exporter.h"
#include "host/transfer/importer.h"
#include "host/transfer/lastsearch.h"
#include "records/catalogue.h"

namespace {

constexpr qint64 kProgressFrom = 10000;  // rows
// The import counts its progress in bytes, twice over the file (it reads it twice);
// rows of 100 bytes make 10 000 rows.
constexpr qint64 kImportProgressFrom = 2 * 100 * kProgressFrom;

// Why the hit table holds no document, for a refusal to export it: a search that
// found some leaves them there until its record form closes and clears them.
QString noHitsReason() {
  host::LastSearch last;
  if (!host::LastSearch::load(&last)) return QStringLiteral("There are no hits: no search has been run");
  if (last.found == 0) return QStringLiteral("There are no hits: the last search found no documents");
  return QStringLiteral(
      "There are no hits: the last search's hits were cleared when its record form closed; run the search again");
}

// Progress on err, when there is enough to wait for: "\rexport: 42%", a line when done.
std::function<bool(qint64, qint64)> progressTo(QTextStream& err, const QString& what, qint64 from) {
  // std::function may copy the lambda, so the last percentage shown is shared by all copies
  // through the pointer. It starts at -1 so that 0% is written too.
  auto shown = std::make_shared<int>(-1);
  // err is held by reference: the callback must not outlive the stream.
  return [&err, what, from, shown](qint64 done, qint64 total) {
    // After 100 the line has been ended, and a further call would start a new one. The first test
    // also keeps a total of 0 away from the division, since both thresholds are positive.
    if (total <= from || *shown == 100) return true;
    // Rounded down, so 100 appears only when done reaches total: 19 999 of 20 000 gives 99.
    const int percent = int(done * 100 / total);
    if (percent != *shown) {
      *shown = percent;
      err << '\r' << what << ": " << percent << '%' << (percent == 100 ? "\n" : "");
      err.flush();
    }
    return true;
  };
}

}  // namespace

int runExport(const CommandCall& call) {
  if (!applyFolders(call)) return 1;
  const QString output = QFileInfo(call.arguments.first()).absoluteFilePath();
  const QString format = call.value(QStringLiteral("format"));
  host::Exporter::Format chosen = host::Exporter::formatOf(output);
  if (format == QLatin1String("csv")) {
    chosen = host::Exporter::Format::Csv;
  } else if (format == QLatin1String("xlsx")) {
    chosen = host::Exporter::Format::Xlsx;
  } else if (format == QLatin1String("dat")) {
    chosen = host::Exporter::Format::Dat;
  } else if (!format.isEmpty()) {
    return call.refuse(QStringLiteral("--format takes csv, xlsx or dat, not \"%1\"").arg(format));
  }
  host::ExportSelection selection;
  host::Status status;
  const bool fromHits = call.isSet(QStringLiteral("ids-from-hits"));
  // The hits are of the session that holds the private folder, mid-search maybe.
  const host::PrivateFolderClaim claim = fromHits ? host::claimPrivateFolder(true) : host::PrivateFolderClaim{};
  if (claim.outcome == host::PrivateFolderClaim::Outcome::Refused) {
    call.err << "export: " << claim.text << "\nNothing was written.\n";
    return 1;
  }
  if (fromHits &&
      !host::ExportSelection::fromHitTable(QStringLiteral(":PRIV:") + records::kHitTable, &selection, &status)) {
    call.err << "export: cannot read the hits of the last search: " << status.message() << "; nothing was written\n";
    return 1;
  }
  // An empty file would read as a search that found nothing.
  if (selection.nothing) {
    call.err << "export: " << noHitsReason() << "; nothing was written\n";
    return 1;
  }
  host::Exporter exporter(catalogueLayout());
  const bool exported =
      exporter.run(output, chosen, selection, progressTo(call.err, QStringLiteral("export"), kProgressFrom));
  for (const QString& note : exporter.notes()) call.out << note << '\n';
  if (!exported) {
    call.err << "export: " << exporter.lastError().message() << "; nothing was written\n";
    return 1;
  }
  call.out << "Exported " << exporter.written() << " documents"
           << (selection.fromSearch ? " found by the last search" : "") << " to " << QDir::toNativeSeparators(output);
  if (chosen != host::Exporter::Format::Xlsx)
    call.out << "\nWhat produced them is in " << QDir::toNativeSeparators(host::CsvExport::factsPath(output));
  call.out << '\n';
  return 0;
}

int runImport(const CommandCall& call) {
  if (!applyFolders(call)) return 1;
  host::Importer importer(catalogueLayout());
  host::Importer::Options options;
  options.mapFile = call.value(QStringLiteral("map"));
  options.dryRun = call.isSet(QStringLiteral("dry-run"));
  options.skipBad = call.isSet(QStringLiteral("skip-bad"));
  options.addToLists = call.isSet(QStringLiteral("add-to-lists"));
  options.source.sheet = call.value(QStringLiteral("sheet"));
  options.source.encoding = call.value(QStringLiteral("encoding"));
  options.source.separator = call.value(QStringLiteral("separator"));
  const QString order = call.value(QStringLiteral("date-order")).toLower();
  if (order == QLatin1String("dmy"))
    options.dateOrder = host::DateOrder::DayMonth;
  else if (!order.isEmpty() && order != QLatin1String("mdy"))
    return call.refuse(QStringLiteral("--date-order takes mdy or dmy, not \"%1\"").arg(order));
  options.progress = progressTo(call.err, QStringLiteral("import"), kImportProgressFrom);
  const bool done = importer.run(call.arguments.first(), options);
  const host::ImportReport& report = importer.report();
  // A file that cannot be read is said once, on the error stream.
  if (!report.fileError.isEmpty()) {
    call.err << "import: " << report.text();
    return 1;
  }
  call.out << report.text();
  if (report.hasUnknownValues() && !options.addToLists)
    call.out << "To add the values that the lookup lists do not hold, import with --add-to-lists.\n";
  return done ? 0 : 1;
}

int runBackup(const CommandCall& call) {
  if (!applyFolders(call)) return 1;
  const QString destination = QFileInfo(call.arguments.first()).absoluteFilePath();
  host::CatalogueBackup backup(catalogueLayout());
  const bool made = backup.make(host::Session::current().workDir(), destination);
  for (const QString& note : backup.notes()) call.out << note << '\n';
  if (!made) {
    call.err << "backup: " << backup.lastError().message() << "; no backup was made\n";
    return 1;
  }
  const host::BackupManifest& manifest = backup.manifest();
  call.out << "Backed up " << manifest.tables.size() << " tables into " << QDir::toNativeSeparators(destination)
           << ":\n";
  for (const host::BackupManifest::Table& table : manifest.tables)
    call.out << "  " << table.file << ": " << table.records << " records\n";
  call.out << "  " << manifest.counterTable << " holds " << manifest.counter << "\n"
           << "Restore it with: quennet init NEWFOLDER --from " << QDir::toNativeSeparators(destination) << '\n';
  return 0;
}
