#include "app/migratecommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <vector>

#include "app/initcommand.h"
#include "app/initstaging.h"
#include "host/session.h"
#include "host/store/folder/folderbulkwriter.h"
#include "host/store/recordrules.h"
#include "host/store/server/catalogueload.h"
#include "host/store/server/connectiontarget.h"
#include "host/tables/storechoice.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"

namespace {

using AddRecord = std::function<bool(const QVariantList&, host::Status*)>;

// One table of the source: its cursor, open on the source store, and how many
// records it held when the copy began.
struct SourceTable {
  records::TableDefinition definition;
  std::unique_ptr<host::tCursor> cursor;
  qint64 records = 0;
};

QList<records::TableDefinition> everyTable() { return records::catalogueTables() + records::workTableTemplates(); }

// Opens every table of the catalogue on the session's store as it is now; false
// with the reason when one is missing, unreadable or of another structure.
bool openSource(std::vector<SourceTable>* tables, QString* reason) {
  for (const records::TableDefinition& definition : everyTable()) {
    SourceTable table{definition, std::make_unique<host::tCursor>(), 0};
    if (!table.cursor->open(definition.fileName)) {
      *reason = QStringLiteral("cannot read %1: %2").arg(definition.fileName, table.cursor->errorText());
      return false;
    }
    if (table.cursor->structure().fields.size() != definition.structure.fields.size()) {
      *reason = QStringLiteral("%1 has %2 fields, a catalogue's has %3")
                    .arg(definition.fileName)
                    .arg(table.cursor->structure().fields.size())
                    .arg(definition.structure.fields.size());
      return false;
    }
    table.records = table.cursor->nRecords();
    if (!table.cursor->lastError().isOk()) {
      *reason = QStringLiteral("cannot count %1: %2").arg(definition.fileName, table.cursor->errorText());
      return false;
    }
    tables->push_back(std::move(table));
  }
  return true;
}

// Hands each record of the table, values by field position as stored (null for
// blank, qint64 or QString), to add, whose refusal names the table itself.
bool copyRecords(SourceTable& table, const AddRecord& add, QString* reason) {
  const QList<host::FieldDef>& fields = table.definition.structure.fields;
  host::Status why;
  bool added = true;
  const bool read = table.cursor->scan([&] {
    QVariantList values;
    values.reserve(fields.size());
    for (int field = 0; field < fields.size(); ++field) {
      const QVariant value = table.cursor->fieldValue(field + 1);
      if (value.isNull() || value.toString().isEmpty())
        values << QVariant();
      else if (fields[field].type == host::FieldType::Alpha)
        values << value.toString();
      else
        values << value.toLongLong();
    }
    // A date that cannot exist is not carried into the new catalogue unseen.
    if (const host::Status date = host::impossibleDate(table.definition.structure, values); !date.isOk()) {
      why = {date.code(), QStringLiteral("%1, %2 %3: %4; quennet check lists every date that cannot exist")
                              .arg(table.definition.fileName, fields[0].name, values[0].toString(), date.message())};
      added = false;
      return false;
    }
    added = add(values, &why);
    return added;
  });
  if (!added) {
    *reason = why.message();
    return false;
  }
  if (!read) {
    *reason = QStringLiteral("cannot read %1: %2").arg(table.definition.fileName, table.cursor->errorText());
    return false;
  }
  return true;
}

using CountRecords = std::function<bool(const QString& table, qint64* records, QString* reason)>;

// Compares each table's count on the target, as count reads it, with the source's.
bool countsMatch(const std::vector<SourceTable>& tables, const CountRecords& count, QString* reason) {
  for (const SourceTable& table : tables) {
    qint64 records = 0;
    if (!count(table.definition.fileName, &records, reason)) return false;
    if (records != table.records) {
      *reason = QStringLiteral("%1 holds %2 records, the source %3")
                    .arg(table.definition.fileName)
                    .arg(records)
                    .arg(table.records);
      return false;
    }
  }
  return true;
}

void reportCopied(const CommandCall& call, const std::vector<SourceTable>& tables, const QString& target) {
  qint64 documents = 0;
  qint64 total = 0;
  for (const SourceTable& table : tables) {
    total += table.records;
    if (table.definition.fileName == records::kMainTable) documents = table.records;
  }
  call.out << "Copied " << documents << " documents (" << total << " records in " << tables.size() << " tables) into "
           << target << "\n";
  call.out.flush();
}

int failed(const CommandCall& call, const QString& reason) {
  call.err << "migrate: " << reason << "\n";
  call.err.flush();
  return 1;
}

// The server's catalogue is made and filled in one transaction of the server store's
// catalogue load: the schema and every table as init makes them, each table's
// records by COPY, each table's count compared with the source's before the commit.
// A failure, or the end of this process, before the commit leaves the server as it
// was.
int migrateToServer(const CommandCall& call, const QString& from, const QString& to) {
  const QString folder = QDir::cleanPath(QFileInfo(from).absoluteFilePath());
  if (!QFileInfo(folder).isDir()) return failed(call, QStringLiteral("%1 is not a folder").arg(folder));
  host::Session::current().setWorkDir(folder);
  std::vector<SourceTable> tables;
  QString reason;
  if (!openSource(&tables, &reason))
    return failed(call, QStringLiteral("%1 holds no whole catalogue: %2").arg(folder, reason));
  host::server::CatalogueLoad load;
  if (!load.begin(to, host::serverSchema(), call.value(QStringLiteral("team"))))
    return failed(call, load.lastError().message() + QStringLiteral("; nothing was changed"));
  auto giveUp = [&](const QString& what) {
    return failed(call, what + QStringLiteral("; nothing was left on the server"));
  };
  for (const SourceTable& table : tables) {
    if (!load.createTable(table.definition.fileName, table.definition.structure))
      return giveUp(load.lastError().message());
  }
  const AddRecord add = [&load](const QVariantList& values, host::Status* error) {
    if (load.add(values)) return true;
    *error = load.lastError();
    return false;
  };
  for (SourceTable& table : tables) {
    qint64 added = 0;
    if (!load.beginRecords(table.definition.fileName)) return giveUp(load.lastError().message());
    if (!copyRecords(table, add, &reason)) return giveUp(reason);
    if (!load.endRecords(&added)) return giveUp(load.lastError().message());
  }
  const CountRecords count = [&load](const QString& table, qint64* records, QString* why) {
    if (load.recordCount(table, records)) return true;
    *why = load.lastError().message();
    return false;
  };
  if (!countsMatch(tables, count, &reason)) return giveUp(reason);
  if (!load.commit()) return giveUp(load.lastError().message());
  reportCopied(call, tables, host::server::withoutPasswords(to));
  return 0;
}

// The folder's catalogue is built in a staging folder as init builds one and put in
// place whole at the end; a failure before then leaves nothing in the folder.
int migrateToFolder(const CommandCall& call, const QString& from, const QString& to) {
  const QString path = QDir::cleanPath(QFileInfo(to).absoluteFilePath());
  const QFileInfo info(path);
  if (info.exists() && !info.isDir()) return failed(call, QStringLiteral("%1 is a file, not a folder").arg(path));
  if (info.exists()) {
    const QString found = catalogueFileIn(QDir(path));
    if (!found.isEmpty())
      return failed(call, QStringLiteral("%1 already holds a catalogue (%2); nothing was changed").arg(path, found));
  }
  host::Status why;
  if (!host::openServerCatalogue(from, &why))
    return failed(call, QStringLiteral("cannot open the catalogue on the server: ") + why.message());
  std::vector<SourceTable> tables;
  QString reason;
  if (!openSource(&tables, &reason))
    return failed(call, QStringLiteral("%1 holds no whole catalogue: %2").arg(host::serverCatalogue(), reason));
  InitStaging staging(path);
  staging.removeAbandoned();
  if (!staging.make(&reason)) return failed(call, reason);
  const QDir directory(staging.path());
  auto giveUp = [&](const QString& what) {
    staging.discard();
    return failed(call, what + QStringLiteral("; nothing was left in ") + path);
  };
  for (SourceTable& table : tables) {
    const QString file = directory.filePath(table.definition.fileName);
    const QList<host::FieldDef>& fields = table.definition.structure.fields;
    host::FolderBulkWriter writer;
    if (!host::createFolderTable(file, table.definition.structure, &why) || !writer.open(file, fields.size(), &why))
      return giveUp(why.message());
    const AddRecord add = [&](const QVariantList& values, host::Status* error) {
      for (int field = 0; field < fields.size(); ++field) {
        const QVariant& value = values[field];
        if (fields[field].type != host::FieldType::Alpha && !value.isNull())
          writer.bindNumber(field + 1, value.toLongLong());
        else
          writer.bindText(field + 1, value.toString());
      }
      if (writer.insert(error)) return true;
      *error = {error->code(), QStringLiteral("cannot write %1: %2").arg(table.definition.fileName, error->message())};
      return false;
    };
    if (!copyRecords(table, add, &reason)) return giveUp(reason);
    if (!writer.commit(&why))
      return giveUp(QStringLiteral("cannot write %1: %2").arg(table.definition.fileName, why.message()));
  }
  // Reports are looked for in the catalogue folder, as init makes it.
  if (!copyReportTemplate(directory, QDir(path), &reason)) return giveUp(reason);
  if (!staging.place(&reason)) return giveUp(reason);
  // The counts are read back from the folder the catalogue now stands in; when they
  // differ, its tables are taken out again.
  host::useFolderStore();
  host::Session::current().setWorkDir(path);
  const CountRecords count = [](const QString& name, qint64* records, QString* why) {
    host::Table table(name);
    if (table.recordCount(records)) return true;
    *why = QStringLiteral("cannot count %1: %2").arg(name, table.lastError().message());
    return false;
  };
  if (!countsMatch(tables, count, &reason)) {
    for (const SourceTable& table : tables) {
      for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(QDir(path).filePath(table.definition.fileName + suffix));
    }
    return failed(call, reason + QStringLiteral("; the catalogue was taken out of ") + path + QStringLiteral(" again"));
  }
  reportCopied(call, tables, QDir::toNativeSeparators(path));
  return 0;
}

}  // namespace

int runMigrate(const CommandCall& call) {
  const QString from = call.value(QStringLiteral("from")).trimmed();
  const QString to = call.value(QStringLiteral("to")).trimmed();
  if (from.isEmpty() || to.isEmpty()) return call.refuse(QStringLiteral("--from and --to are both needed"));
  const bool fromServer = host::isServerCatalogue(from);
  if (fromServer == host::isServerCatalogue(to))
    return call.refuse(QStringLiteral("one of --from and --to must be a folder, the other a server"));
  if (fromServer && !call.value(QStringLiteral("team")).isEmpty())
    return call.refuse(QStringLiteral("--team is for a catalogue on a server; a folder has no roles"));
  return fromServer ? migrateToFolder(call, from, to) : migrateToServer(call, from, to);
}
