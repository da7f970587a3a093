#include "host/store/folder/internal/linkeddelete.h"

#include <QFileInfo>
#include <vector>

#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/journalmode.h"
#include "host/store/folder/internal/recordlock.h"
#include "host/store/folder/internal/scratchwrites.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablelocation.h"
#include "host/store/folder/internal/tableregistry.h"

namespace host {

namespace {

// The records a link selects: its field holds the master's value. Text compares
// ignoring case, as a detail frame's link does, numbers exactly.
struct Link {
  int field = 0;
  QVariant value;
  qint64 note = 0;  // rowid of its note in the master's file, once written
};

// A table file on the deletion's connection: the master's own ("main") or a linked
// one, attached once however many links name it.
struct TableOnConnection {
  QString schema;
  QString path;
  QString displayName;
  TableStructure structure;
  QList<Link> links;

  QString condition(const Link& link, const QString& alias = QString()) const {
    const FieldDef& field = structure.fields[link.field];
    const QString column = alias + quoteIdentifier(field.name);
    return field.type == FieldType::Alpha ? QStringLiteral("quennet_fold(%1) = quennet_fold(?)").arg(column)
                                          : column + QStringLiteral(" = ?");
  }
  QString table(const QString& name) const { return quoteIdentifier(schema) + QLatin1Char('.') + name; }
};

Status failure(const Database& db, const QString& what) {
  return {StatusCode::Io, QStringLiteral("%1: %2").arg(what, db.lastStatus().message())};
}

// Steps a statement that returns no rows; false with the reason when it fails.
bool runStatement(Statement& statement, const Database& db, const QString& what, Status* error) {
  if (!statement.isValid() || statement.step() || !statement.done()) {
    *error = failure(db, what);
    return false;
  }
  return true;
}

}  // namespace

// One connection on the master's file with the linked files attached.
class DeleteConnection {
 public:
  ~DeleteConnection() {
    if (inTransaction_) {
      Status ignored;
      db_.exec(QStringLiteral("ROLLBACK"), &ignored);
    }
  }

  bool openMaster(const QString& masterTable, Status* error) {
    const TableLocation location = locateTable(masterTable);
    if (!location.exists) {
      *error = {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(location.displayName)};
      return false;
    }
    if (!db_.open(location.path, Database::Mode::ReadWrite, error) &&
        !db_.open(location.path, Database::Mode::ReadOnly, error)) {
      return false;
    }
    if (!TableFile::configure(db_, location.scratch, error)) return false;
    TableOnConnection master;
    master.schema = QStringLiteral("main");
    master.path = location.path;
    master.displayName = location.displayName;
    if (!TableFile::readStructure(db_, &master.structure, error)) return false;
    tables_.push_back(master);
    return true;
  }

  TableOnConnection& master() { return tables_.front(); }
  std::vector<TableOnConnection>& tables() { return tables_; }
  Database& db() { return db_; }

  // The file at path on this connection, attached when it is not yet; nullptr when
  // it cannot be.
  TableOnConnection* attach(const QString& path, const QString& displayName, Status* error) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (TableOnConnection& table : tables_) {
      if (QFileInfo(table.path).canonicalFilePath() == canonical) return &table;
    }
    if (!QFileInfo::exists(path)) {
      *error = {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(displayName)};
      return nullptr;
    }
    TableOnConnection table;
    table.schema = QStringLiteral("linked%1").arg(tables_.size());
    table.path = path;
    table.displayName = displayName;
    {
      Database reader;  // the structure is read as every table's is
      if (!reader.open(path, Database::Mode::ReadWrite, error) && !reader.open(path, Database::Mode::ReadOnly, error))
        return nullptr;
      // Attached, the file keeps its own journal mode: in a network folder it must
      // not be a WAL file.
      if (!applyJournalMode(reader, error)) return nullptr;
      if (!TableFile::readStructure(reader, &table.structure, error)) return nullptr;
    }
    // A grouped write of this process on the file would hold its write lock.
    ScratchWrites::instance().commit(path);
    Statement attach(db_, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(table.schema)));
    attach.bind(1, path);
    if (!runStatement(attach, db_, QStringLiteral("Cannot open %1").arg(displayName), error)) return nullptr;
    tables_.push_back(table);
    return &tables_.back();
  }

  bool addLink(const LinkedRecords& linked, Status* error) {
    if (linked.value.isNull()) return true;
    const TableLocation location = locateTable(linked.table);
    TableOnConnection* table = attach(location.path, location.displayName, error);
    if (!table) return false;
    const int field = table->structure.fieldIndex(linked.field);
    if (field < 0) {
      *error = {StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(location.displayName, linked.field)};
      return false;
    }
    table->links.append({field, linked.value, 0});
    return true;
  }

  bool beginRead(Status* error) {
    if (!db_.exec(QStringLiteral("BEGIN"), error)) return false;
    inTransaction_ = true;
    return true;
  }

  // Takes the write lock of every file, master first, so that one that cannot be
  // written is named before anything changes.
  bool beginWrite(Status* error) {
    if (!beginRead(error)) return false;
    for (const TableOnConnection& table : tables_) {
      Status status;
      if (!db_.exec(QStringLiteral("DELETE FROM %1 WHERE 0").arg(table.table(QStringLiteral("quennet_locks"))),
                    &status)) {
        *error = {StatusCode::Io, QStringLiteral("%1 cannot be written: %2").arg(table.displayName, status.message())};
        return false;
      }
    }
    return true;
  }

  bool commit(Status* error) {
    inTransaction_ = false;
    if (db_.exec(QStringLiteral("COMMIT"), error)) return true;
    Status ignored;
    db_.exec(QStringLiteral("ROLLBACK"), &ignored);
    return false;
  }

  // The rowid of the master record whose every field equals record; 0 when none does.
  bool findRecord(const QVector<QVariant>& record, qint64* rowid, Status* error) {
    const TableStructure& structure = master().structure;
    *rowid = 0;
    if (record.size() != structure.fields.size()) return true;
    QStringList conditions;
    for (const FieldDef& field : structure.fields) conditions << quoteIdentifier(field.name) + QStringLiteral(" IS ?");
    Statement find(db_, QStringLiteral("SELECT rowid FROM main.records WHERE %1 ORDER BY rowid LIMIT 1")
                            .arg(conditions.join(QStringLiteral(" AND "))));
    for (int i = 0; i < record.size(); ++i) find.bind(i + 1, record[i]);
    if (find.step()) {
      *rowid = find.integer(0);
      return true;
    }
    if (find.done()) return true;
    *error = failure(db_, QStringLiteral("Cannot read %1").arg(master().displayName));
    return false;
  }

  // False with Locked when someone else holds the master record's lock or a linked
  // record's: another process, or (ownProcess) another cursor of this one.
  bool checkLocks(qint64 rowid, bool ownProcess, Status* error) {
    Statement recordLock(
        db_, QStringLiteral("SELECT user, host, pid, record, taken FROM main.quennet_locks WHERE record = ?"));
    recordLock.bind(1, rowid);
    if (!checkLockRows(recordLock, master(), ownProcess, error)) return false;
    for (const TableOnConnection& table : tables_) {
      for (const Link& link : table.links) {
        Statement rows(db_,
                       QStringLiteral("SELECT l.user, l.host, l.pid, l.record, l.taken FROM %1 AS l JOIN %2 AS r "
                                      "ON r.rowid = l.record WHERE %3")
                           .arg(table.table(QStringLiteral("quennet_locks")), table.table(QStringLiteral("records")),
                                table.condition(link, QStringLiteral("r."))));
        rows.bind(1, link.value);
        if (!checkLockRows(rows, table, ownProcess, error)) return false;
      }
    }
    return true;
  }

  bool countLinked(qint64* count, Status* error) {
    *count = 0;
    for (const TableOnConnection& table : tables_) {
      for (const Link& link : table.links) {
        Statement rows(db_, QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                .arg(table.table(QStringLiteral("records")), table.condition(link)));
        rows.bind(1, link.value);
        if (!rows.step()) {
          *error = failure(db_, QStringLiteral("Cannot read %1").arg(table.displayName));
          return false;
        }
        *count += rows.integer(0);
      }
    }
    return true;
  }

  // Deletes the linked records of every link, and their lock rows.
  bool deleteLinked(Status* error) {
    for (const TableOnConnection& table : tables_) {
      for (const Link& link : table.links) {
        const QString records = table.table(QStringLiteral("records"));
        const QString what = QStringLiteral("Cannot delete from %1").arg(table.displayName);
        Statement locks(db_, QStringLiteral("DELETE FROM %1 WHERE record IN (SELECT rowid FROM %2 WHERE %3)")
                                 .arg(table.table(QStringLiteral("quennet_locks")), records, table.condition(link)));
        locks.bind(1, link.value);
        if (!runStatement(locks, db_, what, error)) return false;
        Statement rows(db_, QStringLiteral("DELETE FROM %1 WHERE %2").arg(records, table.condition(link)));
        rows.bind(1, link.value);
        if (!runStatement(rows, db_, what, error)) return false;
      }
    }
    return true;
  }

  // Removes the notes of the links once their files have committed. A note that
  // stays (this fails) is carried out again later, which deletes nothing more.
  void clearNotes() {
    for (const TableOnConnection& table : tables_) {
      for (const Link& link : table.links) {
        if (link.note == 0) continue;
        Statement clear(db_, QStringLiteral("DELETE FROM main.quennet_linked_deletes WHERE rowid = ?"));
        clear.bind(1, link.note);
        clear.step();
      }
    }
  }

  // Tells this process's cursors that the files changed.
  void noteWrites() {
    for (const TableOnConnection& table : tables_) TableRegistry::instance().noteWrite(table.path);
  }

 private:
  bool checkLockRows(Statement& rows, const TableOnConnection& table, bool ownProcess, Status* error) {
    const LockHolder& self = LockHolder::self();
    while (rows.step()) {
      const LockHolder holder{rows.text(0), rows.text(1), rows.integer(2), lockTakenAt(rows.text(4))};
      const bool ours = holder.host == self.host && holder.pid == self.pid;
      if (holder.barsThisProcess() ||
          (ownProcess && ours && TableRegistry::instance().lockOwner(table.path, rows.integer(3)))) {
        *error = {StatusCode::Locked, holder.lockedMessage()};
        return false;
      }
    }
    if (rows.done()) return true;
    *error = failure(db_, QStringLiteral("Cannot read the record locks of %1").arg(table.displayName));
    return false;
  }

  Database db_;
  std::vector<TableOnConnection> tables_;
  bool inTransaction_ = false;
};

namespace {

QString changedMessage(const QString& displayName) {
  return QStringLiteral("Another user changed or deleted this record of %1").arg(displayName);
}

// How a note names a linked file: by its name when it lies beside the master's file
// (so the folder can move), else by its whole path.
QString noteFileName(const QString& path, const QString& masterPath) {
  const QFileInfo file(path);
  return file.absolutePath() == QFileInfo(masterPath).absolutePath() ? file.fileName() : file.absoluteFilePath();
}

}  // namespace

FolderLinkedDelete::FolderLinkedDelete(QString masterTable, QVector<QVariant> record, QList<LinkedRecords> linked)
    : masterTable_(std::move(masterTable)), record_(std::move(record)), linked_(std::move(linked)) {}

bool FolderLinkedDelete::fail(StatusCode code, const QString& message) {
  error_ = {code, message};
  return false;
}

// Opens the master table and its links on connection, begins a transaction (taking
// every file's write lock when write), and finds the record as read, its locks and
// its linked records' free: *rowid is then the record's.
bool FolderLinkedDelete::findFree(DeleteConnection& connection, bool write, qint64* rowid) {
  if (!connection.openMaster(masterTable_, &error_)) return false;
  for (const LinkedRecords& linked : linked_) {
    if (!connection.addLink(linked, &error_)) return false;
  }
  if (!(write ? connection.beginWrite(&error_) : connection.beginRead(&error_))) return false;
  if (!connection.findRecord(record_, rowid, &error_)) return false;
  if (*rowid == 0) return fail(StatusCode::NotFound, changedMessage(connection.master().displayName));
  return connection.checkLocks(*rowid, write, &error_);
}

bool FolderLinkedDelete::check(qint64* linkedCount) {
  error_ = {};
  *linkedCount = 0;
  DeleteConnection connection;
  qint64 rowid = 0;
  return findFree(connection, false, &rowid) && connection.countLinked(linkedCount, &error_);
}

bool FolderLinkedDelete::run() {
  error_ = {};
  if (!finishInterrupted(masterTable_, &error_)) return false;
  DeleteConnection connection;
  qint64 rowid = 0;
  if (!findFree(connection, true, &rowid)) return false;
  const QString masterName = connection.master().displayName;

  Database& db = connection.db();
  const QString what = QStringLiteral("Cannot delete from %1").arg(masterName);
  if (!db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.quennet_linked_deletes("
                              "file TEXT NOT NULL, field TEXT NOT NULL, value)"),
               &error_)) {
    return fail(StatusCode::Io, QStringLiteral("%1: %2").arg(what, error_.message()));
  }
  Statement record(db, QStringLiteral("DELETE FROM main.records WHERE rowid = ?"));
  record.bind(1, rowid);
  if (!runStatement(record, db, what, &error_)) return false;
  Statement lock(db, QStringLiteral("DELETE FROM main.quennet_locks WHERE record = ?"));
  lock.bind(1, rowid);
  if (!runStatement(lock, db, what, &error_)) return false;
  for (TableOnConnection& table : connection.tables()) {
    if (table.schema == QLatin1String("main")) continue;  // commits with the record
    for (Link& link : table.links) {
      Statement note(db, QStringLiteral("INSERT INTO main.quennet_linked_deletes(file, field, value) VALUES(?, ?, ?)"));
      note.bind(1, noteFileName(table.path, connection.master().path));
      note.bind(2, table.structure.fields[link.field].name);
      note.bind(3, link.value);
      if (!runStatement(note, db, what, &error_)) return false;
      link.note = sqlite3_last_insert_rowid(db.handle());
    }
  }
  if (!connection.deleteLinked(&error_)) return false;

  Status commitFailure;
  if (!connection.commit(&commitFailure)) {
    connection.noteWrites();
    // The master's file commits first: when its record is still there, nothing was.
    qint64 still = 0;
    Status ignored;
    if (connection.findRecord(record_, &still, &ignored) && still != 0) {
      return fail(StatusCode::Io, QStringLiteral("%1: %2").arg(what, commitFailure.message()));
    }
    Status finishing;
    if (finishInterrupted(masterTable_, &finishing)) return true;
    return fail(StatusCode::Io, QStringLiteral("The record was deleted, but its linked records are still to be "
                                               "removed: %1")
                                    .arg(finishing.message()));
  }
  connection.clearNotes();
  connection.noteWrites();
  return true;
}

bool FolderLinkedDelete::finishInterrupted(const QString& masterTable, Status* error) {
  if (!locateTable(masterTable).exists) return true;
  DeleteConnection connection;
  if (!connection.openMaster(masterTable, error)) return false;
  struct Note {
    qint64 rowid;
    QString file;
    QString field;
    QVariant value;
  };
  QList<Note> notes;
  {
    Statement read(connection.db(), QStringLiteral("SELECT rowid, file, field, value FROM quennet_linked_deletes"));
    if (!read.isValid()) return true;  // no deletion was ever interrupted here
    while (read.step()) notes.append({read.integer(0), read.text(1), read.text(2), read.value(3)});
    if (!read.done()) {
      *error = failure(connection.db(), QStringLiteral("Cannot read %1").arg(connection.master().displayName));
      return false;
    }
  }
  if (notes.isEmpty()) return true;
  const QString folder = QFileInfo(connection.master().path).absolutePath();
  for (const Note& note : notes) {
    const QString path = QFileInfo(note.file).isAbsolute() ? note.file : folder + QLatin1Char('/') + note.file;
    TableOnConnection* table = connection.attach(path, note.file.toUpper(), error);
    if (!table) return false;
    const int field = table->structure.fieldIndex(note.field);
    if (field < 0) {
      *error = {StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(table->displayName, note.field)};
      return false;
    }
    table->links.append({field, note.value, note.rowid});
  }
  // The linked files first, in a transaction of their own; the notes go after.
  if (!connection.beginWrite(error) || !connection.deleteLinked(error) || !connection.commit(error)) {
    connection.noteWrites();
    return false;
  }
  connection.clearNotes();
  connection.noteWrites();
  return true;
}

}  // namespace host
