#include "host/store/folder/internal/changelog.h"

#include <QUuid>
#include <algorithm>
#include <map>

namespace host {

namespace {

// Only hexadecimal digits and hyphens, so the id can stand between quotes in SQL without escaping.
QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The trim keeps the newest kKeep entries; deleting from the oldest end of the
// primary key costs one lookup per write.
QString trim() {
  // Were kKeep 100 and the newest entry 250, entries up to 150 would go and 151 to 250 stay.
  return QStringLiteral("DELETE FROM quennet_changes WHERE seq <= (SELECT max(seq) FROM quennet_changes) - %1;")
      .arg(ChangeLog::kKeep);
}

// Kept apart from the other triggers because emptyRecords drops and remakes this one alone.
QString deleteTrigger(const QString& keyColumn) {
  return QStringLiteral(
             "CREATE TRIGGER quennet_log_delete AFTER DELETE ON records BEGIN "
             "INSERT INTO quennet_changes(key, op) VALUES(old.%1, 2); %2 END;")
      .arg(keyColumn, trim());
}

// The key column goes into the SQL as given, so a name that needs quoting must arrive quoted. An
// update logs only when the key itself changes: 5 becoming 9 gives a removal of 5, then an
// addition of 9.
QString logSchema(const QString& keyColumn) {
  return QStringLiteral(
             "CREATE TABLE quennet_changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER, op INTEGER NOT NULL);"
             "CREATE TRIGGER quennet_log_insert AFTER INSERT ON records BEGIN "
             "INSERT INTO quennet_changes(key, op) VALUES(new.%1, 1); %2 END;"
             "CREATE TRIGGER quennet_log_update AFTER UPDATE ON records WHEN old.%1 IS NOT new.%1 BEGIN "
             "INSERT INTO quennet_changes(key, op) VALUES(old.%1, 2); "
             "INSERT INTO quennet_changes(key, op) VALUES(new.%1, 1); %2 END;")
             .arg(keyColumn, trim()) +
         deleteTrigger(keyColumn);
}

}  // namespace

// Empty both when there is no log and when the meta table cannot be read.
QString ChangeLog::id(const Database& db) {
  Statement statement(db, QStringLiteral("SELECT value FROM quennet_meta WHERE name = 'change_log'"));
  if (!statement.isValid() || !statement.step()) return {};
  return statement.text(0);
}

QString ChangeLog::ensure(Database& db, const QString& keyColumn) {
  QString existing = id(db);
  if (!existing.isEmpty()) return existing;
  Status status;
  if (!db.exec(QStringLiteral("BEGIN IMMEDIATE"), &status)) return {};
  existing = id(db);  // another connection may have made it meanwhile
  if (!existing.isEmpty()) {
    db.exec(QStringLiteral("COMMIT"), &status);
    return existing;
  }
  const QString made = freshId();
  const bool ok =
      db.exec(logSchema(keyColumn) +
                  QStringLiteral("INSERT INTO quennet_meta(name, value) VALUES('change_log', '%1');").arg(made),
              &status) &&
      db.exec(QStringLiteral("COMMIT"), &status);
  if (!ok) {
    db.rollBack();
    return {};
  }
  return made;
}

// An empty log counts as 0, so the first entry, 1, follows on without a gap.
bool ChangeLog::newest(const Database& db, qint64* seq) {
  Statement statement(db, QStringLiteral("SELECT coalesce(max(seq), 0) FROM quennet_changes"));
  if (!statement.isValid() || !statement.step()) return false;
  *seq = statement.integer(0);
  return true;
}

// With seq 40, a log that now starts at 43 fails because 41 was expected; one without later
// entries succeeds and leaves *last at 40. Entries are appended to *changes, which may hold part
// of them after a failed read.
bool ChangeLog::since(const Database& db, qint64 seq, std::vector<Change>* changes, qint64* last) {
  Statement statement(db, QStringLiteral("SELECT seq, key, op FROM quennet_changes WHERE seq > ? ORDER BY seq"));
  if (!statement.isValid()) return false;
  statement.bind(1, seq);
  *last = seq;
  while (statement.step()) {
    const qint64 at = statement.integer(0);
    // Sequence numbers have no gaps (a rolled back write takes its number back), so
    // the log is whole from seq on exactly when its first entry after seq is seq + 1.
    if (at != *last + 1) return false;
    *last = at;
    changes->push_back({statement.integer(1), static_cast<int>(statement.integer(2))});
  }
  return statement.done();
}

void ChangeLog::apply(const std::vector<Change>& changes, KeyList* keys) {
  // The last change of each key decides whether it is there; an emptying before it
  // removes everything older.
  std::map<qint64, bool> last;
  // Added 7, emptied, added 9, removed 9 ends as a cleared list and the single decision that 9 is
  // absent.
  for (const Change& change : changes) {
    if (change.op == Emptied) {
      keys->clear();
      last.clear();
    } else {
      last[change.key] = change.op == Added;
    }
  }
  keys->apply(last);
}

// With keep, the entries and triggers stay under a new id; otherwise the log goes entirely and
// ensure can make another. Without a log there is nothing to do.
bool ChangeLog::renew(Database& db, bool keep, Status* error) {
  if (id(db).isEmpty()) return true;
  if (keep) {
    return db.exec(QStringLiteral("UPDATE quennet_meta SET value = '%1' WHERE name = 'change_log'").arg(freshId()),
                   error);
  }
  // The triggers go before the table they write to: one left behind would make writes to records
  // fail.
  return db.exec(QStringLiteral("DROP TRIGGER IF EXISTS quennet_log_insert; DROP TRIGGER IF EXISTS quennet_log_update;"
                                "DROP TRIGGER IF EXISTS quennet_log_delete; DROP TABLE IF EXISTS quennet_changes;"
                                "DELETE FROM quennet_meta WHERE name = 'change_log';"),
                 error);
}

// Run it inside a transaction, as CursorImpl::emptyTable does: until the trigger is back,
// deletions go unlogged. The single entry has op 0 and no key, and apply does not look at the key
// of an emptying.
bool ChangeLog::emptyRecords(Database& db, const QString& keyColumn, Status* error) {
  return db.exec(QStringLiteral("DROP TRIGGER quennet_log_delete; DELETE FROM records; ") + deleteTrigger(keyColumn) +
                     QStringLiteral("INSERT INTO quennet_changes(key, op) VALUES(NULL, 0);") + trim(),
                 error);
}

}  // namespace host
