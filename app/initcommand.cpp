#include "app/initcommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "app/commandline.h"
#include "app/commandtable.h"
#include "app/demogenerator.h"
#include "app/initfrombackup.h"
#include "app/initstaging.h"
#include "app/serverinit.h"
#include "host/searches/searchtables.h"
#include "host/store/folder/folderbulkwriter.h"
#include "host/tables/storechoice.h"
#include "records/catalogue.h"

// The seed lists and the report template are compiled in from data/data.qrc; a static
// library needs the resource registered by name before the first read.
static void registerDataResource() { Q_INIT_RESOURCE(data); }

namespace {

const QString kDataFolder = QStringLiteral(":/data");
const QString kReportTemplate = QStringLiteral("OneRecrd.RDL");

struct InitOptions {
  QString directory;
  int demoCount = 0;
};

// The largest demo: AUTONUM must still hold the next number, N + 1, in 32 bits.
constexpr qint64 kMaxDemoCount = std::numeric_limits<qint32>::max() - 1;

bool parseDemoCount(const QString& text, int* count, QString* error) {
  bool digits = !text.isEmpty();
  for (QChar c : text) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  bool ok = false;
  const qint64 value = digits && text.size() <= 10 ? text.toLongLong(&ok) : -1;
  if (!ok || value < 0 || value > kMaxDemoCount) {
    *error = QStringLiteral("--demo needs a number of documents from 0 to %1, not \"%2\"").arg(kMaxDemoCount).arg(text);
    return false;
  }
  *count = static_cast<int>(value);
  return true;
}

// Reads the call's folder and --demo; false with the reason for a --demo that is not
// a count or is given twice.
bool readOptions(const CommandCall& call, InitOptions* options, QString* error) {
  options->directory = call.arguments.first();
  const QStringList demo = call.values(QStringLiteral("demo"));
  if (demo.size() > 1) {
    *error = QStringLiteral("--demo is given twice");
    return false;
  }
  return demo.isEmpty() || parseDemoCount(demo.first(), &options->demoCount, error);
}

QString tablePath(const QDir& directory, const QString& fileName) { return directory.filePath(fileName); }

// Fills a lookup list; seconds, when given, holds each entry's second field (a
// manufacturer's name).
bool fillList(const QDir& directory, const QString& table, const QStringList& entries, int fieldCount,
              host::Status* error, const QStringList& seconds = {}) {
  host::FolderBulkWriter writer;
  if (!writer.open(tablePath(directory, table), fieldCount, error)) return false;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    writer.bindText(1, entries[i]);
    for (int field = 2; field <= fieldCount; ++field) writer.bindText(field, field == 2 ? seconds.value(i) : QString());
    if (!writer.insert(error)) return false;
  }
  return writer.commit(error);
}

bool fillCounter(const QDir& directory, qint64 next, host::Status* error) {
  host::FolderBulkWriter writer;
  if (!writer.open(tablePath(directory, records::kCounterTable), 1, error)) return false;
  writer.bindNumber(1, next);
  return writer.insert(error) && writer.commit(error);
}

void showProgress(QTextStream& err, int done, int total) {
  err << "\rdemo: " << done << " / " << total << " documents";
  err.flush();
}

// Adds documents 1..count to the main table and its three detail tables, each table
// in one transaction, records in ID order (so the key index grows at its end).
bool fillDemo(const QDir& directory, const records::SeedLists& seeds, int count, QTextStream& err,
              host::Status* error) {
  host::FolderBulkWriter main;
  host::FolderBulkWriter manufacturers;
  host::FolderBulkWriter keywords;
  host::FolderBulkWriter names;
  if (!main.open(tablePath(directory, records::kMainTable), 16, error) ||
      !manufacturers.open(tablePath(directory, records::kManufacturerTable), 2, error) ||
      !keywords.open(tablePath(directory, records::kKeywordTable), 2, error) ||
      !names.open(tablePath(directory, records::kNameTable), 2, error)) {
    return false;
  }
  const DemoGenerator generator(seeds.itemTypes, seeds.keywords, seeds.manufacturerCodes);
  DemoDocument d;
  const int step = std::max(1, count / 100);
  auto details = [error, &d](host::FolderBulkWriter& writer, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      writer.bindNumber(1, d.id);
      writer.bindText(2, entry);
      if (!writer.insert(error)) return false;
    }
    return true;
  };
  for (int id = 1; id <= count; ++id) {
    generator.makeDocument(id, &d);
    main.bindNumber(1, d.id);
    main.bindText(2, d.itemType);
    main.bindNumber(3, d.month);
    main.bindNumber(4, d.day);
    main.bindNumber(5, d.year);
    main.bindText(6, d.title);
    main.bindText(7, d.source);
    main.bindText(8, d.court);
    main.bindText(9, d.caseNum);
    main.bindText(10, d.caseName);
    main.bindText(11, d.pubName);
    main.bindText(12, d.volumeNum);
    main.bindText(13, d.issueNum);
    main.bindText(14, d.seeAlso);
    main.bindText(15, d.summary);
    main.bindText(16, d.xrefs);
    if (!main.insert(error) || !details(manufacturers, d.manufacturers) || !details(keywords, d.keywords) ||
        !details(names, d.names)) {
      return false;
    }
    if (id % step == 0 || id == count) showProgress(err, id, count);
  }
  if (count > 0) err << "\n";
  return main.commit(error) && manufacturers.commit(error) && keywords.commit(error) && names.commit(error);
}

// Makes every table and the report template in directory, the staging folder of a
// catalogue for target.
bool makeCatalogue(const QDir& directory, const QDir& target, const InitOptions& options, QTextStream& err,
                   QString* reason) {
  records::SeedLists seeds;
  if (!records::readSeedLists(kDataFolder, &seeds, reason)) return false;
  host::Status status;
  for (const auto& group : {records::catalogueTables(), records::workTableTemplates()}) {
    for (const records::TableDefinition& table : group) {
      const QString path = tablePath(directory, table.fileName);
      if (!host::createFolderTable(path, table.structure, &status)) {
        *reason = status.message();
        return false;
      }
    }
  }
  // The search log and saved searches, which a catalogue made earlier gets on first use.
  if (!host::createFolderTable(tablePath(directory, host::kSearchLogTable), host::searchLogStructure(), &status) ||
      !host::createFolderTable(tablePath(directory, host::kSavedSearchTable), host::savedSearchStructure(), &status)) {
    *reason = status.message();
    return false;
  }
  const bool filled =
      fillCounter(directory, qint64(options.demoCount) + 1, &status) &&
      fillList(directory, records::kItemTypeList, seeds.itemTypes, 1, &status) &&
      fillList(directory, records::kKeywordList, seeds.keywords, 1, &status) &&
      fillList(directory, records::kManufacturerList, seeds.manufacturerCodes, 2, &status, seeds.manufacturerNames) &&
      (options.demoCount == 0 || fillDemo(directory, seeds, options.demoCount, err, &status));
  if (!filled) {
    *reason = status.message();
    return false;
  }
  return copyReportTemplate(directory, target, reason);
}

}  // namespace

// Copies the report template into directory unless the folder the catalogue is for
// holds a report of that name already (a folder without a catalogue may still hold
// the user's own template).
bool copyReportTemplate(const QDir& directory, const QDir& target, QString* error) {
  registerDataResource();
  const QString source = kDataFolder + QLatin1Char('/') + kReportTemplate;
  if (!QFile::exists(source)) return true;
  for (const QString& entry : target.entryList(QDir::Files)) {
    if (entry.compare(kReportTemplate, Qt::CaseInsensitive) == 0) return true;
  }
  const QString made = directory.filePath(kReportTemplate);
  if (!QFile::copy(source, made)) {
    *error = QStringLiteral("cannot write %1").arg(made);
    return false;
  }
  // A copy out of the resources is read-only; the user may edit the template.
  QFile::setPermissions(made, QFile::permissions(made) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
  return true;
}

QString catalogueFileIn(const QDir& directory) {
  QStringList tableNames;
  for (const auto& group : {records::catalogueTables(), records::workTableTemplates()}) {
    for (const records::TableDefinition& table : group) tableNames << table.fileName;
  }
  for (const QString& entry : directory.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (tableNames.contains(entry.toUpper())) return entry;
  }
  return {};
}

int runInitCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  return runCommand(*findCommand(QStringLiteral("init")), arguments, out, err);
}

int runInit(const CommandCall& call) {
  if (call.isSet(QStringLiteral("from"))) return runInitFromBackup(call);
  QTextStream& out = call.out;
  QTextStream& err = call.err;
  registerDataResource();
  InitOptions options;
  QString reason;
  if (!readOptions(call, &options, &reason)) return call.refuse(reason);
  if (!host::isServerCatalogue(options.directory) && !call.value(QStringLiteral("team")).isEmpty())
    return call.refuse(QStringLiteral("--team is for a catalogue on a server; a folder has no roles"));
  if (host::isServerCatalogue(options.directory)) {
    records::SeedLists seeds;
    if (!records::readSeedLists(kDataFolder, &seeds, &reason)) {
      err << "init: " << reason << "\n";
      return 1;
    }
    const int code =
        initServerCatalogue(options.directory, call.value(QStringLiteral("team")), options.demoCount, seeds, out, err);
    // Forms and reports are files of the folder the program starts in: the report
    // template goes there, unless that folder holds one.
    if (code == 0 && !copyReportTemplate(QDir::current(), QDir::current(), &reason)) {
      // The catalogue is committed by now: a run again would be refused as occupied.
      err << "init: the catalogue was made, but " << reason << "\n";
      return 1;
    }
    return code;
  }
  const QString path = QDir::cleanPath(QFileInfo(options.directory).absoluteFilePath());
  const QFileInfo info(path);
  if (info.exists() && !info.isDir()) {
    err << "init: " << path << " is a file, not a folder\n";
    return 1;
  }
  InitStaging staging(path);
  for (const QString& abandoned : staging.removeAbandoned())
    err << "init: removed " << QDir::toNativeSeparators(abandoned) << ", left by an init that did not finish\n";
  const QDir directory(path);
  if (directory.exists()) {
    const QString found = catalogueFileIn(directory);
    if (!found.isEmpty()) {
      err << "init: " << path << " already holds a catalogue (" << found << "); nothing was changed\n";
      return 1;
    }
  }
  if (!staging.make(&reason)) {
    err << "init: " << reason << "\n";
    return 1;
  }
  if (!makeCatalogue(QDir(staging.path()), directory, options, err, &reason) || !staging.place(&reason)) {
    staging.discard();
    err << "init: " << reason << "; nothing was left in " << path << "\n";
    return 1;
  }
  out << "Catalogue made in " << QDir::toNativeSeparators(path);
  if (options.demoCount > 0) out << " with " << options.demoCount << " demo documents";
  out << "\n";
  out.flush();
  return 0;
}
