// The set-wise operations of the folder store (foldertable.h): each is INSERT ... SELECT
// statements on a connection to the target with the inputs attached read-only.

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <functional>
#include <utility>

#include "host/store/folder/internal/deferredcopies.h"
#include "host/store/folder/internal/foldertable.h"
#include "host/store/folder/internal/keymatchscan.h"
#include "host/store/folder/internal/privatefolder.h"
#include "host/store/folder/internal/scratchwrites.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tableopen.h"
#include "host/store/folder/internal/tableregistry.h"
#include "host/store/recordrules.h"
#include "host/store/setwisesql.h"

namespace host {

namespace {

// The SQL of one append and its parameters, or work of its own on the target's
// connection (inputs attached, inside the write transaction) that says how many
// records it appended.
struct Append {
  QString sql;
  QVariantList parameters;
  std::function<bool(Database& db, qint64* appended, Status* error)> run = {};
};

// A table as the statements see it: its schema on the connection and its structure.
struct Attached {
  QString schema;
  TableStructure structure;
};

// The table an operation could not use, and how.
struct Failed {
  QString table;
  bool writing = false;
  bool set(const QString& name, bool write) {
    table = name;
    writing = write;
    return false;
  }
};

// A target that this process may read but not change fails as a cursor's write would.
bool refuseReadOnly(const Database& db, const TableLocation& location, Status* error) {
  if (!db.isReadOnly()) return true;
  *error = readOnlyRefusal(location.displayName, location.scratch);
  return false;
}

using BuildAppends = std::function<QList<Append>(const Attached& target, const QList<Attached>& inputs)>;

Status sqlFailure(const Database& db, const QString& what) {
  return {StatusCode::Io, QStringLiteral("%1: %2").arg(what, db.lastStatus().message())};
}

// Attaches an input under schema; reading its structure first opens it the usual
// way, which commits this process's grouped posts to it.
bool attachInput(Database& db, const TableLocation& given, const QString& schema, TableStructure* structure,
                 Status* error) {
  // A table that stands for a deferred copy is read as its source (deferredcopies.h).
  const TableLocation location = DeferredCopies::instance().readLocation(given);
  Database input;
  if (!openExistingTable(location, &input, error) || !TableFile::readStructure(input, structure, error)) return false;
  Statement attach(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(schema)));
  attach.bind(1, readOnlyUri(location.path));
  if (!attach.isValid() || attach.step() || !attach.done()) {
    *error = sqlFailure(db, QStringLiteral("Cannot read %1").arg(location.displayName));
    return false;
  }
  return true;
}

// Where the appends go: the target's own file, or for `fresh` (and for any empty
// one) on a private work table a new file of the target's structure that replaces
// it once filled (so the target is emptied first, and nothing is logged on the way).
class AppendTarget {
 public:
  AppendTarget(const TableLocation& location, bool fresh) : location_(location), fresh_(fresh && location.scratch) {
    // Emptied or replaced whole: a copy deferred onto it is no longer wanted.
    if (fresh_) DeferredCopies::instance().drop(location_.path);
  }
  ~AppendTarget() {
    if (!newFile_.isEmpty()) QFile::remove(newFile_);
  }

  // Opens the target (or its new file) on db; false: reading the target failed
  // (*writing false) or making its new file did (*writing true).
  bool open(Database& db, TableStructure* structure, Status* error, bool* writing) {
    *writing = false;
    if (!openExistingTable(location_, &db, error) || !TableFile::readStructure(db, structure, error)) return false;
    *writing = true;
    if (!refuseReadOnly(db, location_, error)) return false;
    // Appending to an empty work table is filling a new one.
    if (location_.scratch && !fresh_) {
      Statement any(db, QStringLiteral("SELECT 1 FROM records LIMIT 1"));
      fresh_ = any.isValid() && !any.step() && any.done();
    }
    if (!fresh_) return true;
    db.close();
    newFile_ = location_.path + temporarySuffix(TemporaryKind::Fill);
    QFile::remove(newFile_);
    if (!TableFile::create(newFile_, *structure, error, true)) return false;
    return db.open(newFile_, Database::Mode::ReadWrite, error) &&
           db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"), error);
  }
  // After the appends have committed on db.
  bool finish(Database& db, Status* error) {
    if (!fresh_) {
      TableRegistry::instance().noteWrite(location_.path);
      return true;
    }
    db.close();
    const QString newFile = std::exchange(newFile_, QString());
    if (!replaceTableFile(newFile, location_, error)) return false;
    TableRegistry::instance().clearLockOwners(location_.path);
    return true;
  }

 private:
  TableLocation location_;
  bool fresh_;
  QString newFile_;
};

// Runs one append's statement; false on an SQL failure (db says why).
bool runAppend(Database& db, const Append& append, qint64* changes) {
  Statement statement(db, append.sql);
  for (int i = 0; i < append.parameters.size(); ++i) statement.bind(i + 1, append.parameters[i]);
  if (!statement.isValid() || statement.step() || !statement.done()) return false;
  *changes = sqlite3_changes(db.handle());
  return true;
}

// Runs the appends that build() gives, in one write transaction on the target.
bool appendInto(const QString& targetName, const QStringList& inputNames, const BuildAppends& build, qint64* appended,
                Status* error, Failed* failed, bool fresh = false) {
  const TableLocation target = locateTable(targetName);
  AppendTarget into(target, fresh);
  Database db;
  Attached targetTable{QStringLiteral("main"), {}};
  bool writing = false;
  if (!into.open(db, &targetTable.structure, error, &writing)) return failed->set(targetName, writing);
  QList<Attached> inputs;
  for (const QString& name : inputNames) {
    const TableLocation location = locateTable(name);
    Attached input{QStringLiteral("input%1").arg(inputs.size()), {}};
    if (location.exists && location.path == target.path)
      input = targetTable;
    else if (!attachInput(db, location, input.schema, &input.structure, error))
      return failed->set(name, false);
    inputs << input;
  }
  const QList<Append> appends = build(targetTable, inputs);
  if (!error->isOk()) return failed->set(inputNames.value(0), false);  // a field that is not there
  if (!db.exec(QStringLiteral("BEGIN IMMEDIATE"), error)) return failed->set(targetName, true);
  qint64 total = 0;
  for (const Append& append : appends) {
    qint64 changes = 0;
    if (append.run ? !append.run(db, &changes, error) : !runAppend(db, append, &changes)) {
      if (error->isOk()) *error = sqlFailure(db, QStringLiteral("Cannot write %1").arg(target.displayName));
      Status ignored;
      db.exec(QStringLiteral("ROLLBACK"), &ignored);
      return failed->set(targetName, true);
    }
    total += changes;
  }
  if (!db.exec(QStringLiteral("COMMIT"), error)) {
    Status ignored;
    db.exec(QStringLiteral("ROLLBACK"), &ignored);
    return failed->set(targetName, true);
  }
  if (!into.finish(db, error)) return failed->set(targetName, true);
  if (appended) *appended = total;
  return true;
}

QString columnList(const TableStructure& structure, const QString& qualifier = {}) {
  QStringList columns;
  for (const FieldDef& field : structure.fields) columns << qualifier + quoteIdentifier(field.name);
  return columns.join(QStringLiteral(", "));
}

// "INSERT OR IGNORE INTO main.records(columns) ": a record that a unique key refuses
// is left out. A blank under a unique key is refused too (filtered by keyNotBlank).
QString insertInto(const QString& columns) {
  return QStringLiteral("INSERT OR IGNORE INTO main.records(%1) ").arg(columns);
}

int fieldPosition(const TableStructure& structure, const QString& name, Status* error) {
  const int index = structure.fieldIndex(name);
  if (index < 0) *error = {StatusCode::NotFound, QStringLiteral("No field %1").arg(name)};
  return index;
}

// Whether reading the whole detail table beats looking up each outer record's
// entries (keymatchscan.h): a look-up costs a few times a record read, so the scan
// pays once the outer table holds a quarter as many records as the detail table.
bool scanPays(Database& db, const QString& outerSchema, const QString& detailSchema) {
  Statement outer(db, QStringLiteral("SELECT count(*) FROM %1.records").arg(quoteIdentifier(outerSchema)));
  Statement detail(db, QStringLiteral("SELECT max(rowid) FROM %1.records").arg(quoteIdentifier(detailSchema)));
  if (!outer.step() || !detail.step()) return false;
  return outer.integer(0) * 4 >= detail.integer(0);
}

}  // namespace

bool FolderTable::emptyWhole() {
  error_ = {};
  const TableLocation location = locateTable(name_);
  // Emptied before the copy it stood for was wanted: no need to make it.
  DeferredCopies::instance().drop(location.path);
  Database db;
  TableStructure structure;
  failedTable_ = name_;
  failedWriting_ = false;
  if (!openExistingTable(location, &db, &error_) || !TableFile::readStructure(db, &structure, &error_)) return false;
  failedWriting_ = true;
  if (!refuseReadOnly(db, location, &error_)) return false;
  // A small table empties faster in place than a new file is made.
  constexpr qint64 kLargeTablePages = 256;
  Statement pages(db, QStringLiteral("PRAGMA page_count"));
  const bool large = location.scratch && pages.step() && pages.integer(0) > kLargeTablePages;
  pages = Statement();
  if (!large) {
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE; DELETE FROM records; DELETE FROM quennet_locks; COMMIT"), &error_)) {
      Status ignored;
      db.exec(QStringLiteral("ROLLBACK"), &ignored);
      return false;
    }
    TableRegistry::instance().noteWrite(location.path);
    TableRegistry::instance().clearLockOwners(location.path);
    return true;
  }
  db.close();
  const QString temporary = location.path + temporarySuffix(TemporaryKind::Empty);
  QFile::remove(temporary);
  if (!TableFile::create(temporary, structure, &error_, true)) return false;
  if (!replaceTableFile(temporary, location, &error_)) return false;
  TableRegistry::instance().clearLockOwners(location.path);
  return true;
}

bool FolderTable::appendField(const QString& targetName, const QString& field, qint64* appended) {
  return appendFieldInto(targetName, field, appended, false);
}

bool FolderTable::replaceByField(const QString& targetName, const QString& field, qint64* appended) {
  if (!locateTable(targetName).scratch) {
    FolderTable target(targetName);
    if (!target.emptyWhole()) {
      error_ = target.lastError();
      failedTable_ = targetName;
      failedWriting_ = target.failedWriting();
      return false;
    }
  }
  return appendFieldInto(targetName, field, appended, true);
}

bool FolderTable::appendFieldInto(const QString& targetName, const QString& field, qint64* appended, bool fresh) {
  error_ = {};
  if (appended) *appended = 0;
  Failed failed;
  const bool done = appendInto(
      targetName, {name_},
      [&](const Attached& target, const QList<Attached>& inputs) -> QList<Append> {
        const Attached& source = inputs[0];
        const int from = fieldPosition(source.structure, field, &error_);
        const int to = fieldPosition(target.structure, field, &error_);
        if (from < 0 || to < 0) return {};
        const QString value = quoteIdentifier(source.structure.fields[from].name);
        const QString filter = to < target.structure.keyFieldCount ? keyNotBlank(target.structure, {value}) : QString();
        return {{insertInto(quoteIdentifier(target.structure.fields[to].name)) +
                     QStringLiteral("SELECT %1 FROM %2.records WHERE 1%3 ORDER BY %4")
                         .arg(value, quoteIdentifier(source.schema), filter, TableFile::orderBy(source.structure)),
                 {}}};
      },
      appended, &error_, &failed, fresh);
  failedTable_ = failed.table;
  failedWriting_ = failed.writing;
  return done;
}

bool FolderTable::appendDatedWithin(const QString& targetName, const DateFields& fields, const QDate& first,
                                    const QDate& last, qint64* appended) {
  error_ = {};
  Failed failed;
  const bool done = appendInto(
      targetName, {name_},
      [&](const Attached& target, const QList<Attached>& inputs) -> QList<Append> {
        const Attached& source = inputs[0];
        const int year = fieldPosition(source.structure, fields.year, &error_);
        const int month = fieldPosition(source.structure, fields.month, &error_);
        const int day = fieldPosition(source.structure, fields.day, &error_);
        if (year < 0 || month < 0 || day < 0) return {};
        if (source.structure.fields.size() != target.structure.fields.size()) {
          error_ = {StatusCode::InvalidValue, QStringLiteral("%1 and %2 differ in fields").arg(name_, targetName)};
          return {};
        }
        const auto column = [&](int index) { return quoteIdentifier(source.structure.fields[index].name); };
        QStringList sourceColumns;
        for (int i = 0; i < source.structure.fields.size(); ++i) sourceColumns << column(i);
        QVariantList parameters = storedYearBounds(first, last);
        parameters << dateNumber(first) << dateNumber(last);
        return {
            {insertInto(columnList(target.structure)) +
                 QStringLiteral("SELECT %1 FROM %2.records WHERE %3 AND %4 BETWEEN ? AND ?%5 ORDER BY %6")
                     .arg(sourceColumns.join(QStringLiteral(", ")), quoteIdentifier(source.schema),
                          storedYearWithin(column(year)), recordDateNumber(column(year), column(month), column(day)),
                          keyNotBlank(target.structure, sourceColumns), TableFile::orderBy(source.structure)),
             parameters}};
      },
      appended, &error_, &failed);
  failedTable_ = failed.table;
  failedWriting_ = failed.writing;
  return done;
}

bool FolderTable::appendMatchingKeys(const QString& targetName, const QString& keyField, const QString& detailName,
                                     const QString& entryField, const QStringList& values, TextMatch match,
                                     qint64* appended) {
  error_ = {};
  Failed failed;
  const bool done = appendInto(
      targetName, {name_, detailName},
      [&](const Attached& target, const QList<Attached>& inputs) -> QList<Append> {
        const Attached& outer = inputs[0];
        const Attached& detail = inputs[1];
        const int to = fieldPosition(target.structure, keyField, &error_);
        const int outerKey = fieldPosition(outer.structure, keyField, &error_);
        const int detailKey = fieldPosition(detail.structure, keyField, &error_);
        const int entry = fieldPosition(detail.structure, entryField, &error_);
        if (to < 0 || outerKey < 0 || detailKey < 0 || entry < 0) return {};
        if (values.isEmpty()) return {};
        const QString key = QStringLiteral("o.") + quoteIdentifier(outer.structure.fields[outerKey].name);
        // Each pair of a hit and one of its entries, the entry folded once, is
        // compared with every value; the order (value, hit, entry) is the one that a
        // pass for each value in turn would append in. LIMIT keeps the pairs a
        // subquery of their own, so the fold is not repeated for every value. CROSS
        // JOIN keeps the outer table the outer loop: with an index on its key (a hit
        // table's), SQLite would otherwise read the whole detail table.
        QStringList pairColumns{
            key + QStringLiteral(" AS k"),
            QStringLiteral("quennet_fold(d.%1) AS f").arg(quoteIdentifier(detail.structure.fields[entry].name))};
        QStringList order{QStringLiteral("v.n")};
        const QStringList recordOrder = TableFile::orderColumns(outer.structure, QStringLiteral("o.")) +
                                        TableFile::orderColumns(detail.structure, QStringLiteral("d."));
        for (int i = 0; i < recordOrder.size(); ++i) {
          pairColumns << QStringLiteral("%1 AS r%2").arg(recordOrder[i]).arg(i);
          order << QStringLiteral("p.r%1").arg(i);
        }
        // The values are folded once, in the statement; instr() finds them as they stand.
        QStringList valueRows;
        QVariantList parameters;
        for (int i = 0; i < values.size(); ++i) {
          valueRows << QStringLiteral("SELECT %1 AS n, quennet_fold(?) AS t").arg(i);
          parameters << values[i];
        }
        const QString condition =
            match == TextMatch::Equal ? QStringLiteral("p.f = v.t") : QStringLiteral("instr(p.f, v.t) > 0");
        const QString filter = to < target.structure.keyFieldCount ? keyNotBlank(target.structure, {key}) : QString();
        const QString sql =
            insertInto(quoteIdentifier(target.structure.fields[to].name)) +
            QStringLiteral(
                "SELECT p.k FROM (SELECT %1 FROM %2.records o CROSS JOIN %3.records d ON d.%4 = %5 WHERE 1%6 LIMIT -1) "
                "p "
                "CROSS JOIN (%7) v WHERE %8 ORDER BY %9")
                .arg(pairColumns.join(QStringLiteral(", ")), quoteIdentifier(outer.schema),
                     quoteIdentifier(detail.schema), quoteIdentifier(detail.structure.fields[detailKey].name), key,
                     filter, valueRows.join(QStringLiteral(" UNION ALL ")), condition,
                     order.join(QStringLiteral(", ")));
        KeyMatchScan scan;
        scan.outerKeys =
            QStringLiteral("SELECT %1 FROM %2.records o ORDER BY %3")
                .arg(key, quoteIdentifier(outer.schema), TableFile::orderBy(outer.structure, QStringLiteral("o.")));
        scan.detailEntries =
            QStringLiteral("SELECT d.%1, d.%2 FROM %3.records d ORDER BY %4")
                .arg(quoteIdentifier(detail.structure.fields[detailKey].name),
                     quoteIdentifier(detail.structure.fields[entry].name), quoteIdentifier(detail.schema),
                     TableFile::orderBy(detail.structure, QStringLiteral("d.")));
        scan.insert = insertInto(quoteIdentifier(target.structure.fields[to].name)) +
                      QStringLiteral("SELECT value FROM quennet_keys(?)");
        scan.values = values;
        scan.contains = match == TextMatch::Contains;
        const Append join{sql, parameters};
        const QString outerSchema = outer.schema;
        const QString detailSchema = detail.schema;
        Append append = join;
        append.run = [=](Database& db, qint64* changes, Status* error) {
          if (scanPays(db, outerSchema, detailSchema)) {
            bool usable = false;
            if (!appendMatchesByScan(db, scan, changes, &usable, error)) return false;
            if (usable) return true;
          }
          return runAppend(db, join, changes);
        };
        return {append};
      },
      appended, &error_, &failed);
  failedTable_ = failed.table;
  failedWriting_ = failed.writing;
  return done;
}

}  // namespace host
