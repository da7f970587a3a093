#include "host/store/server/servercursor.h"

#include <algorithm>

#include "host/criteria/criterion.h"
#include "host/store/recordrules.h"
#include "host/store/server/changelog.h"
#include "host/store/server/servertable.h"
#include "host/values/textfold.h"

namespace host::server {

namespace {

// The order of the ordered key lists: text ignoring the case of ASCII letters (as
// SQLite's NOCASE), blank first.
QString caseFreeTerm(const ServerDialect& dialect, const FieldDef& field) {
  // The inner COLLATE "C" limits lower to ASCII letters and the outer one makes the sort compare
  // bytes, whatever the database's locale. NULLS FIRST must be spelled out because PostgreSQL
  // sorts NULL last in ascending order. Example: "b", blank, "A" come out as blank, "A", "b".
  const QString column = dialect.quoteIdentifier(field.name);
  return field.type == FieldType::Alpha
             ? QStringLiteral("pg_catalog.lower(%1 COLLATE \"C\") COLLATE \"C\" NULLS FIRST").arg(column)
             : column + QStringLiteral(" NULLS FIRST");
}

}  // namespace

ServerCursor::ServerCursor(ServerStore& store) : store_(store), db_(store.connection()), locks_(store, this) {}

// close fails when the pending record is refused, and a destructor has nobody to tell, so the
// record is then dropped and the locks are freed. If close had already abandoned the table, the
// second abandon returns at once.
ServerCursor::~ServerCursor() {
  if (!close()) abandon();
}

// ---------------------------------------------------------------------------
// Opening and closing

bool ServerCursor::open(const QString& tableName) {
  // Opening another table is not held back by a record that cannot be posted: its changes are
  // discarded here.
  if (open_ && !close()) abandon();
  error_ = {};
  ResolvedTable resolved;
  if (!store_.resolve(tableName, &resolved, &error_)) return false;
  table_ = std::move(resolved);
  name_ = tableName;
  // refresh compares against this count to learn whether the name must be resolved again.
  replacedSeen_ = store_.tablesReplaced();
  setUp();
  // The INSERT privilege alone decides readOnly_. The oid goes as a 64-bit number because it is
  // unsigned and may not fit a signed 32-bit one.
  const Result writable =
      db_.query(QStringLiteral("SELECT pg_catalog.has_table_privilege(CAST($1 AS oid), 'INSERT')"), {qint64(oid())});
  if (!writable.isOk()) {
    // Built before abandon, which clears table_ and with it the display name, and assigned after
    // it, since releasing locks can leave an error of its own in error_.
    const Status failure = {writable.status().code(),
                            QStringLiteral("Cannot read %1: %2").arg(table_.displayName, writable.status().message())};
    abandon();
    error_ = failure;
    return false;
  }
  readOnly_ = !writable.boolean(0, 0);
  open_ = true;
  edit_ = false;
  return openOnFirst();
}

// Recomputes everything that depends on the structure in table_. Both open and refresh call it, so
// a new member derived from the structure belongs here, or it would go stale when the table is
// reshaped.
void ServerCursor::setUp() {
  const TableStructure& structure = table_.table.structure;
  const ServerDialect& dialect = store_.serverDialect();
  QStringList columns;
  for (const FieldDef& field : structure.fields) columns << dialect.quoteIdentifier(field.name);
  columns_ = columns.join(QStringLiteral(", "));
  selectRow_ = QStringLiteral("SELECT quennet_row, %1 FROM %2").arg(columns_, table_.qualified);
  // A unique key on one Short or Long Integer field gives IntegerKey. A unique key on a text
  // field, or on two or more fields, gives OtherOrder. No key, or a plain index, leaves
  // RowidOrder, where records stand in the order they were added.
  const bool unique = structure.keyKind == KeyKind::Unique && structure.keyFieldCount > 0;
  mode_ = Mode::RowidOrder;
  if (unique && structure.keyFieldCount == 1 && structure.fields[0].type != FieldType::Alpha) {
    mode_ = Mode::IntegerKey;
  } else if (unique) {
    mode_ = Mode::OtherOrder;
  }
  // Work tables have no change log; a text key's order cannot be kept from keys alone.
  logged_ = !scratch() && mode_ != Mode::OtherOrder;
  keyTerms_ = orderTerms(dialect, structure);
  orderBy_ = keyTerms_.join(QStringLiteral(", "));
  // DESC applies to one term only, so each term needs its own; a single DESC at the end would
  // reverse just the last one.
  QStringList backwards = keyTerms_;
  for (QString& term : backwards) term += QStringLiteral(" DESC");
  orderByDesc_ = backwards.join(QStringLiteral(", "));
  // Statements prepared for the former structure name columns that may since have been renamed or
  // retyped.
  statements_.clear();
  values_ = QVariantList(structure.fields.size());
  dirty_ = QList<bool>(structure.fields.size(), false);
  locks_.setTable(oid(), scratch());
  invalidateMap();
}

// False can mean two things. When post fails, the cursor stays open with the record still pending,
// so the caller can correct it. When abandon leaves an error, the cursor is already closed.
bool ServerCursor::close() {
  if (!open_) return true;
  error_ = {};
  if (!post()) return false;
  abandon();
  return error_.isOk();
}

// Closes without writing. The guard also looks at the oid because open calls this with a resolved
// table while open_ is still false. Locks must be released before setTable(0), since releaseEvery
// does nothing for oid 0.
void ServerCursor::abandon() {
  if (!open_ && table_.table.oid == 0) return;
  pending_ = Pending::None;
  releaseAllLocks();
  statements_.clear();
  open_ = false;
  edit_ = false;
  genFilter_.clear();
  filter_.clear();
  filterValues_.clear();
  invalidateMap();
  hasCurrent_ = false;
  locks_.forget();
  name_.clear();
  table_ = {};
  locks_.setTable(0, false);
}

bool ServerCursor::refresh(unsigned) {
  if (!open_ || store_.tablesReplaced() == replacedSeen_) return true;
  // This process dropped or replaced a table, or another gave one another structure:
  // when it was this one, read the new one.
  replacedSeen_ = store_.tablesReplaced();
  // Resolved by name, not by oid, because a table dropped and made again has a new oid. A reshaped
  // table keeps its oid, which is why the structures are compared as well.
  ResolvedTable again;
  if (!store_.resolve(name_, &again, &error_)) return false;
  if (again.table.oid != oid() || !sameStructure(again.table.structure, structure())) {
    // Pending values belong to the former fields and cannot be posted to the new ones.
    pending_ = Pending::None;
    releaseAllLocks();  // a table given another structure elsewhere keeps its oid
    table_ = std::move(again);
    setUp();
    // The old filter's SQL names old columns, so it is translated again from the criteria. The
    // members are emptied first: if a filtered field no longer exists, setGenFilter returns before
    // storing anything and the cursor goes on unfiltered.
    if (!genFilter_.isEmpty()) {
      const GenFilter kept = genFilter_;
      genFilter_.clear();
      filter_.clear();
      filterValues_.clear();
      setGenFilter(kept);
    }
    error_ = {};
    // An empty table makes loadFirst report NotFound, which is no failure of the refresh, so the
    // error is cleared after it.
    loadFirst(false);
    error_ = {};
  }
  return true;
}

// Returns false so that callers can return it directly. Key violations that mean something to the
// user are handled by the callers beforehand; here such codes, and Ok, become Io so that a failure
// never carries a misleading code.
bool ServerCursor::failResult(const QString& what, const Result& result) const {
  StatusCode code = result.status().code();
  if (code == StatusCode::Ok || code == StatusCode::KeyViolation || code == StatusCode::InvalidValue)
    code = StatusCode::Io;
  error_ = {code, QStringLiteral("%1 in %2: %3").arg(what, table_.displayName, result.status().message())};
  return false;
}

bool ServerCursor::failWrite(const QString& what, const Result& result) const {
  // A role that may only read the catalogue is told so, not the server's own words.
  if (result.privilegeRefused() && !table_.priv) {
    error_ = readOnlyRoleRefusal();
    return false;
  }
  return failResult(what, result);
}

// Keeps one prepared statement per SQL text. Values must travel as parameters: written into the
// text, each new value would add another statement to the cache until setUp or abandon clears it.
Result ServerCursor::run(const QString& sql, const QVariantList& values) {
  auto it = statements_.find(sql);
  if (it == statements_.end())
    it = statements_.emplace(sql, std::make_unique<Statement>(db_, numberedParameters(sql))).first;
  return it->second->run(values);
}

// ---------------------------------------------------------------------------
// Current record

void ServerCursor::takeRow(const Result& result, int row) {
  // The result must come from selectRow_: column 0 is quennet_row, so field i is read from column
  // i + 1.
  const int count = int(table_.table.structure.fields.size());
  values_.resize(count);
  for (int i = 0; i < count; ++i) values_[i] = result.value(row, i + 1);
  rowid_ = result.integer(row, 0);
  dirty_.fill(false);
  hasCurrent_ = true;
  entry_ = entryOf(rowid_, values_);
  // A position remembered for the previous record must not pass for this one. loadFirst, which
  // knows the position, sets the stamp again after this call.
  positionStamp_ = 0;
}

// On failure the former current record is left as it was, because takeRow runs only once a row has
// arrived; scan relies on this.
bool ServerCursor::loadRow(qint64 rowid) {
  const Result found = run(selectRow_ + QStringLiteral(" WHERE quennet_row = ?"), {rowid});
  if (!found.isOk()) return failResult(QStringLiteral("Cannot read a record"), found);
  if (found.rowCount() == 0) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
  takeRow(found, 0);
  return true;
}

// position counts from 1 and must lie within entries_; it is not checked here. With an integer key
// the entry is the key value itself: for entries 10, 20, 40, position 3 reads the record whose key
// is 40.
bool ServerCursor::loadRecordAt(qint64 position) {
  const qint64 entry = entries_[size_t(position - 1)];
  if (mode_ != Mode::IntegerKey) return loadRow(entry);
  const Result found =
      run(selectRow_ +
              QStringLiteral(" WHERE %1 = ?").arg(store_.serverDialect().quoteIdentifier(structure().fields[0].name)),
          {entry});
  if (!found.isOk()) return failResult(QStringLiteral("Cannot read a record"), found);
  if (found.rowCount() == 0) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
  takeRow(found, 0);
  return true;
}

bool ServerCursor::loadFirst(bool last) {
  // Taken before the query, so a change that arrives between the two leaves firstCount_ behind
  // instead of making an outdated first record look current.
  const quint64 count = store_.changeCount(oid());
  const Result found =
      run(selectRow_ + QStringLiteral("%1 ORDER BY %2 LIMIT 1").arg(where(), last ? orderByDesc_ : orderBy_),
          filterValues_);
  if (!found.isOk()) return failResult(QStringLiteral("Cannot read"), found);
  if (found.rowCount() == 0) {
    // With no visible record there is no current one either, so values of a former record cannot
    // be edited by mistake.
    clearCurrent();
    return fail(StatusCode::NotFound, QStringLiteral("%1 has no record to show").arg(table_.displayName));
  }
  takeRow(found, 0);
  if (!last) {
    // Record 1 whatever the map holds; a map built later has a new stamp.
    firstCount_ = count;
    position_ = 1;
    positionStamp_ = stamp_;
    lastPosition_ = 1;
  }
  return true;
}

// The server judges the record by the same SQL that selects the visible ones. The row number leads
// the parameters because its placeholder stands before those of the filter.
bool ServerCursor::isVisible(qint64 rowid) {
  if (filter_.isEmpty()) return true;
  QVariantList values{rowid};
  values << filterValues_;
  const Result found =
      run(QStringLiteral("SELECT 1 FROM %1 WHERE quennet_row = ? AND %2").arg(table_.qualified, filter_), values);
  // The record is written by now; when the question fails the cursor stays on it
  // rather than moving off as if the filter had dropped it, and the next operation
  // meets the failure and says it.
  return !found.isOk() || found.rowCount() > 0;
}

// ---------------------------------------------------------------------------
// Position map

void ServerCursor::invalidateMap() {
  // Raising the stamp makes every position remembered under the old one invalid. The window of
  // located records goes too, and runRow_ = -1 keeps a following locate from continuing in it.
  mapValid_ = false;
  entries_.clear();
  ++stamp_;
  locateRun_.clear();
  runRow_ = -1;
}

// The order must match what the lookups expect: the integer keys come ascending, which lets
// mapPositionOf, insertEntry and removeEntry search by halves.
QString ServerCursor::mapQuery() const {
  if (mode_ == Mode::IntegerKey) {
    const QString key = store_.serverDialect().quoteIdentifier(structure().fields[0].name);
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1").arg(key, table_.qualified, where());
  }
  return QStringLiteral("SELECT quennet_row FROM %1%2 ORDER BY %3").arg(table_.qualified, where(), orderBy_);
}

bool ServerCursor::rebuildMap() {
  // The keys and the end of the log from one snapshot, so that the map is the table
  // exactly at that number of the log.
  const bool follow = logged_ && filter_.isEmpty();
  // At PostgreSQL's default isolation level each statement sees its own state of the table, so the
  // log number and the keys could disagree.
  if (follow && !db_.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
    return fail(StatusCode::Io,
                QStringLiteral("Cannot read %1: %2").arg(table_.displayName, db_.lastError().message()));
  qint64 seq = 0;
  Status why;
  if (follow) {
    ServerChangeLog log(db_, store_.schema());
    if (!log.newest(oid(), &seq, &why)) {
      db_.execQuietly(QStringLiteral("ROLLBACK"));
      return fail(why.code(), QStringLiteral("Cannot read %1: %2").arg(table_.displayName, why.message()));
    }
  }
  const Result keys = run(mapQuery(), filterValues_);
  // Ends the transaction before the result is examined, so that a failed read does not leave it
  // open; after an error the server turns COMMIT into a rollback.
  if (follow) db_.execQuietly(QStringLiteral("COMMIT"));
  if (!keys.isOk()) return failResult(QStringLiteral("Cannot read"), keys);
  entries_.clear();
  entries_.reserve(size_t(keys.rowCount()));
  for (int row = 0; row < keys.rowCount(); ++row) entries_.push_back(keys.integer(row, 0));
  logSeq_ = seq;
  mapValid_ = true;
  ++stamp_;
  // Only a whole map with its log number can serve other cursors; a filtered one holds just this
  // cursor's visible records.
  if (follow) store_.keyMaps().keep(oid(), entries_, seq);
  return true;
}

// Takes a copy, since this cursor goes on to edit its entries. The copy may be older than the
// table and mapCount_ is not set, so the caller must replay the log from logSeq_ before using it.
bool ServerCursor::adoptSharedMap() {
  if (!logged_ || !filter_.isEmpty()) return false;
  const SharedKeyMaps::Map kept = store_.keyMaps().find(oid());
  if (!kept.keys) return false;
  entries_ = *kept.keys;
  logSeq_ = kept.logSeq;
  mapValid_ = true;
  ++stamp_;
  return true;
}

bool ServerCursor::ensureMap() {
  // Read before the log and the keys: a change that comes in meanwhile leaves mapCount_ behind,
  // and the next call catches up again.
  const quint64 count = store_.changeCount(oid());
  if (mapValid_ && mapCount_ == count) return true;
  const bool changedElsewhere = mapValid_;
  // The process's last map of the table, caught up below like one of this cursor's own.
  if (!mapValid_) adoptSharedMap();
  bool caughtUp = false;
  if (mapValid_ && logged_ && filter_.isEmpty()) {
    ServerChangeLog log(db_, store_.schema());
    std::vector<ServerChangeLog::Change> changes;
    qint64 last = 0;
    Status why;
    // Replays what happened after logSeq_. Entries 1, 2, 5 with "added 3" and "removed 2" become
    // 1, 3, 5. Conflict means the log cannot lead on from that number, and the map is read anew;
    // other failures go to the caller.
    if (log.since(oid(), logSeq_, &changes, &last, &why)) {
      for (const ServerChangeLog::Change& change : changes) {
        if (change.op == ServerChangeLog::Emptied) {
          entries_.clear();
        } else if (change.op == ServerChangeLog::Added) {
          insertEntry(change.key);
        } else {
          removeEntry(change.key);
        }
      }
      logSeq_ = last;
      ++stamp_;
      caughtUp = true;
      // A long catch-up is kept, so that the next cursor does not repeat it.
      if (changes.size() >= kKeepAfterChanges) store_.keyMaps().keep(oid(), entries_, logSeq_);
    } else if (why.code() != StatusCode::Conflict) {
      return fail(why.code(), QStringLiteral("Cannot read %1: %2").arg(table_.displayName, why.message()));
    }
  }
  if (!caughtUp && !rebuildMap()) return false;
  mapCount_ = count;
  // Skipped while an edit is pending, as loading the row would overwrite the values being entered.
  if (changedElsewhere && hasCurrent_ && pending_ == Pending::None) {
    // Another user may have changed this record: show what it holds now. A record
    // that is gone is dealt with where its position is asked for.
    loadRow(rowid_);
    error_ = {};
  }
  return true;
}

// Returns the position from 1, or 0 when the entry is absent. In OtherOrder the row numbers follow
// the key, not their own size, for example 7, 2, 9, so only a linear search finds them; entry 2 is
// then at position 2.
qint64 ServerCursor::mapPositionOf(qint64 entry) const {
  if (mode_ == Mode::OtherOrder) {
    const auto it = std::find(entries_.begin(), entries_.end(), entry);
    return it == entries_.end() ? 0 : qint64(it - entries_.begin()) + 1;
  }
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry);
  return it != entries_.end() && *it == entry ? qint64(it - entries_.begin()) + 1 : 0;
}

// Adding an entry that is present changes nothing, nor does removing one that is absent. This
// matters because logSeq_ does not advance with the cursor's own writes: the log later brings them
// again, and the replay must leave the map the same. Both functions need ascending entries.
void ServerCursor::insertEntry(qint64 entry) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry);
  if (it == entries_.end() || *it != entry) entries_.insert(it, entry);
}

void ServerCursor::removeEntry(qint64 entry) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry);
  if (it != entries_.end() && *it == entry) entries_.erase(it);
}

// Must be asked before mapWritten counts the caller's own write, or that write would look like
// somebody else's.
bool ServerCursor::mapIsCurrent() { return mapValid_ && mapCount_ == store_.changeCount(oid()); }

// Call once after each successful write. A map that was current takes over the new count, and the
// caller must then put its own change into entries_. In OtherOrder, or when an outdated map cannot
// follow the log, the map is dropped. ownWrites_ rises even without a map, because scan uses it to
// tell this cursor's writes from others'.
void ServerCursor::mapWritten(bool wasCurrent) {
  store_.noteWrite(oid());
  ++ownWrites_;
  if (!mapValid_) return;
  if (wasCurrent && mode_ != Mode::OtherOrder) {
    mapCount_ = store_.knownCount(oid());
    ++stamp_;
  } else if (!logged_ || !filter_.isEmpty() || mode_ == Mode::OtherOrder) {
    invalidateMap();
  }
  // A logged map that missed another write catches up from the log, this one included.
}

// ---------------------------------------------------------------------------
// Posting

bool ServerCursor::postInsert() {
  const TableStructure& structure = this->structure();
  if (const int blank = blankKeyField(structure, values_); blank >= 0) {
    error_ = blankKeyViolation(structure, blank);
    return false;
  }
  const bool current = mapIsCurrent();
  const QStringList places(structure.fields.size(), QStringLiteral("?"));
  const Result inserted = run(QStringLiteral("INSERT INTO %1(%2) VALUES (%3) RETURNING quennet_row")
                                  .arg(table_.qualified, columns_, places.join(QStringLiteral(", "))),
                              values_);
  if (!inserted.isOk()) {
    if (inserted.status().code() == StatusCode::KeyViolation) {
      error_ = takenKeyViolation(structure, values_);
      return false;
    }
    return failWrite(QStringLiteral("Cannot write the record"), inserted);
  }
  const qint64 rowid = inserted.integer(0, 0);
  const bool visible = isVisible(rowid);
  mapWritten(current);
  if (current && mapValid_ && visible) {
    if (mode_ == Mode::OtherOrder)
      invalidateMap();
    else
      insertEntry(entryOf(rowid, values_));
  }
  return insertPosted(rowid, visible);
}

bool ServerCursor::postChange() {
  const TableStructure& structure = this->structure();
  const ServerDialect& dialect = store_.serverDialect();
  if (const int blank = blankKeyField(structure, values_, &dirty_); blank >= 0) {
    error_ = blankKeyViolation(structure, blank);
    return false;
  }
  QStringList assignments;
  QVariantList values;
  for (int i = 0; i < values_.size(); ++i) {
    if (!dirty_[i]) continue;
    assignments << dialect.quoteIdentifier(structure.fields[i].name) + QStringLiteral(" = ?");
    values << values_[i];
  }
  if (assignments.isEmpty()) return nothingToPost();
  if (!keepsLock()) return false;
  const qint64 oldPosition = filter_.isEmpty() ? 0 : currentPosition();
  const qint64 oldEntry = entry_;
  const bool current = mapIsCurrent();
  values << rowid_;
  const Result updated = run(QStringLiteral("UPDATE %1 SET %2 WHERE quennet_row = ?")
                                 .arg(table_.qualified, assignments.join(QStringLiteral(", "))),
                             values);
  if (!updated.isOk()) {
    if (updated.status().code() == StatusCode::KeyViolation) {
      error_ = takenKeyViolation(structure, values_);
      return false;
    }
    return failWrite(QStringLiteral("Cannot write the record"), updated);
  }
  if (updated.affectedRows() == 0)
    return fail(StatusCode::NotFound, QStringLiteral("The record was deleted by another user; it was not written"));
  const qint64 newEntry = entryOf(rowid_, values_);
  const bool visible = isVisible(rowid_);
  mapWritten(current);
  if (current && mapValid_ && (newEntry != oldEntry || !visible)) {
    if (mode_ == Mode::OtherOrder) {
      invalidateMap();
    } else {
      removeEntry(oldEntry);
      if (visible) insertEntry(newEntry);
    }
  } else if (current && mapValid_ && mode_ == Mode::OtherOrder &&
             dirty_.mid(0, structure.keyFieldCount).contains(true)) {
    invalidateMap();  // a text key changed: its place in the order may have moved
  }
  return changePosted(visible, oldPosition);
}

// ---------------------------------------------------------------------------
// Records

bool ServerCursor::emptyTable() {
  const Result emptied = run(QStringLiteral("DELETE FROM %1").arg(table_.qualified), {});
  if (!emptied.isOk()) return failWrite(QStringLiteral("Cannot empty the table"), emptied);
  const bool current = mapIsCurrent();
  store_.forgetLocks(oid());
  locks_.forget();
  mapWritten(current);
  if (current && mapValid_) {
    entries_.clear();
    ++stamp_;
  } else {
    invalidateMap();
  }
  return true;
}

// Answers for the visible records: a filter that matches nothing makes the table count as empty.
// False is also returned on failure, so error_ must be consulted to tell the two apart.
bool ServerCursor::isEmpty() {
  if (!enter(NeedOpen)) return false;
  const Result found = run(QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(table_.qualified, where()), filterValues_);
  if (!found.isOk()) return failResult(QStringLiteral("Cannot read"), found);
  return found.rowCount() == 0;
}

bool ServerCursor::keepsLock() {
  if (scratch() || !locks_.holds(rowid_)) return true;
  Status why;
  if (store_.lock(oid(), rowid_, this, &why)) return true;
  error_ = why;
  return false;
}

bool ServerCursor::removeCurrent() {
  if (!keepsLock()) return false;
  const bool current = mapIsCurrent();
  const Result deleted = run(QStringLiteral("DELETE FROM %1 WHERE quennet_row = ?").arg(table_.qualified), {rowid_});
  if (!deleted.isOk()) return failWrite(QStringLiteral("Cannot delete the record"), deleted);
  locks_.releaseDeleted(rowid_);
  // Another user's delete, committed while this one waited for the row, took it.
  if (deleted.affectedRows() == 0)
    return fail(StatusCode::NotFound, QStringLiteral("The record was deleted by another user"));
  mapWritten(current);
  if (current && mapValid_) {
    if (mode_ == Mode::OtherOrder) {
      const auto it = std::find(entries_.begin(), entries_.end(), entry_);
      if (it != entries_.end()) entries_.erase(it);
    } else {
      removeEntry(entry_);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Locates and scans

bool ServerCursor::findRecord(int index, const QVariant& stored, bool next, bool* found) {
  // The return value says whether the search could be made; *found says whether a record matched.
  // The current record changes only on a match.
  const FieldDef& field = structure().fields[index];
  if (field.type != FieldType::Alpha && !stored.isNull() && locateFromRun(index, stored.toLongLong(), next, found))
    return true;
  const QString column = store_.serverDialect().quoteIdentifier(field.name);
  QStringList conditions;
  // Values must be added in the order of their placeholders: the filter's first, then the searched
  // value, then those of the current record.
  QVariantList values = filterValues_;
  if (stored.isNull()) {
    // A comparison with = NULL is never true in SQL, so blanks need their own test.
    conditions << column + QStringLiteral(" IS NULL");
  } else if (field.type == FieldType::Alpha) {
    conditions << QStringLiteral("%1.quennet_fold(%2) = ?").arg(table_.functions, column);
    values << foldText(stored.toString());
  } else {
    conditions << column + QStringLiteral(" = ?");
    values << stored;
  }
  if (next) {
    // After the current record in record order.
    conditions << QStringLiteral("(%1) > (%2)")
                      .arg(keyTerms_.join(QStringLiteral(", ")),
                           QStringList(keyTerms_.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // Each term but the last takes the value of the field with the same number, and the last takes
    // the row number. For a key of two fields holding 3 and 7 in row 12, the condition asks for
    // (first, second, row) > (3, 7, 12). Without a key only the row number is compared.
    for (int i = 0; i + 1 < keyTerms_.size(); ++i) values << values_[i];
    values << rowid_;
  }
  const Result rows =
      run(selectRow_ + QStringLiteral("%1 ORDER BY %2 LIMIT 1").arg(where(conditions), orderBy_), values);
  if (!rows.isOk()) return failResult(QStringLiteral("Cannot read"), rows);
  *found = rows.rowCount() > 0;
  if (*found) takeRow(rows, 0);
  return true;
}

// Tries to answer an integer locate from rows already fetched. False means "ask the server", not
// "nothing found": a row below 0 counts as an answer only when absent says that no such record
// exists.
bool ServerCursor::locateFromRun(int index, qint64 value, bool next, bool* found) {
  const quint64 count = store_.changeCount(oid());
  const auto answer = [&](int row, bool absent) {
    if (row < 0 && !absent) return false;
    locateRun_.answered();
    *found = row >= 0;
    if (*found) {
      takeRow(locateRun_.rows(), row);
      runRow_ = row;
      runRowid_ = rowid_;
    }
    return true;
  };
  bool absent = false;
  if (next) {
    // A following locate can continue only from the record that the window itself supplied; after
    // any other move, runRow_ no longer marks the current place.
    if (!hasCurrent_ || runRow_ < 0 || rowid_ != runRowid_) return false;
    const int row = locateRun_.next(index, value, runRow_, count, &absent);
    return answer(row, absent);
  }
  int row = locateRun_.first(index, value, count, &absent);
  if (answer(row, absent)) return true;
  if (!locateRun_.wantsWindow(index, value)) return false;
  // A run of locates: the next records from this value upwards, in one statement.
  const QString column = store_.serverDialect().quoteIdentifier(structure().fields[index].name);
  QVariantList values = filterValues_;
  values << value;
  // Sorting by the field and then by record order puts equal values in record order, so the first
  // match in the window is the same record that a single locate would return.
  Result rows = run(selectRow_ + QStringLiteral("%1 ORDER BY %2, %3 LIMIT %4")
                                     .arg(where({column + QStringLiteral(" >= ?")}), column, orderBy_)
                                     .arg(LocateRun::kRows),
                    values);
  if (!rows.isOk()) return false;  // the single locate says why, if it fails too
  locateRun_.fill(index, value, count, std::move(rows));
  row = locateRun_.first(index, value, count, &absent);
  return answer(row, absent);
}

// Calls body for each visible record until it returns false, which ends the scan early but still
// counts as success. An edit that body makes is posted before the next record is taken; one made
// on the last record visited is still pending on return.
bool ServerCursor::scan(const std::function<bool()>& body) {
  if (!enter(NeedOpen) || !post()) return false;
  // A server-side cursor in the store's snapshot reads the visible records a batch at
  // a time: one state of the table, and never the whole table in memory at once.
  Status why;
  Connection* reader = store_.beginSnapshot(&why);
  if (!reader) return fail(why.code(), QStringLiteral("Cannot read %1: %2").arg(table_.displayName, why.message()));
  // Each scan takes its own name, so a scan started from within body does not collide with the
  // outer one.
  const QString portal = store_.nextScanName();
  const Result declared = reader->query(
      QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2")
          .arg(portal, numberedParameters(selectRow_ + QStringLiteral("%1 ORDER BY %2").arg(where(), orderBy_))),
      filterValues_);
  if (!declared.isOk()) {
    store_.endSnapshot();
    return failResult(QStringLiteral("Cannot read"), declared);
  }
  ++scanDepth_;
  // What other cursors of this process write to the table meanwhile is read again.
  const quint64 localStart = store_.localWrites(oid());
  const qint64 ownStart = ownWrites_;
  bool ok = true;
  bool stopped = false;
  while (ok && !stopped) {
    const Result rows = reader->query(QStringLiteral("FETCH %1 FROM %2").arg(kScanBatch).arg(portal));
    if (!rows.isOk()) {
      ok = failResult(QStringLiteral("Cannot read"), rows);
      break;
    }
    for (int row = 0; row < rows.rowCount(); ++row) {
      if (pending_ != Pending::None && !post()) {
        ok = false;
        break;
      }
      // If the table's local writes rose by 3 and this cursor made 1 of them, 2 came from other
      // cursors. The snapshot's rows may then be outdated, so each record is read afresh.
      const bool othersWrote = qint64(store_.localWrites(oid()) - localStart) != ownWrites_ - ownStart;
      if (othersWrote) {
        const qint64 previous = rowid_;
        const bool had = hasCurrent_;
        if (!loadRow(rows.integer(row, 0))) {
          if (error_.code() != StatusCode::NotFound) {
            ok = false;
            break;
          }
          // A deleted record is passed over. The one before it stays current, read again, unless
          // it is gone as well.
          if (had && !loadRow(previous)) clearCurrent();
          error_ = {};
          continue;  // deleted meanwhile
        }
      } else {
        takeRow(rows, row);
      }
      if (!body()) {
        stopped = true;
        break;
      }
    }
    // A batch that is not full is the last one, which saves another FETCH. When the count is an
    // exact multiple of kScanBatch, one empty batch ends the loop.
    if (rows.rowCount() < kScanBatch) break;
  }
  // Also reached after a failure, and run quietly so that a failing CLOSE does not hide the first
  // error.
  reader->execQuietly(QStringLiteral("CLOSE %1").arg(portal));
  --scanDepth_;
  store_.endSnapshot();
  return ok;
}

// ---------------------------------------------------------------------------
// Ordered key lists

bool ServerCursor::readKeys(const QString& sql, const QVariantList& values, std::vector<qint64>* keys) {
  // *keys keeps its former content when the query fails, as it is cleared only once the result is
  // in.
  const Result found = db_.query(numberedParameters(sql), values);
  if (!found.isOk())
    return fail(StatusCode::Io,
                QStringLiteral("Cannot read the order of %1: %2").arg(table_.displayName, found.status().message()));
  keys->clear();
  keys->reserve(size_t(found.rowCount()));
  for (int row = 0; row < found.rowCount(); ++row) keys->push_back(found.integer(row, 0));
  return true;
}

bool ServerCursor::orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) {
  if (!enter(NeedOpen) || !post()) return false;
  QList<int> fields;
  if (!orderFields(fieldNames, &fields)) return false;
  const ServerDialect& dialect = store_.serverDialect();
  const QString key = dialect.quoteIdentifier(structure().fields[0].name);
  QStringList terms;
  for (int field : fields) terms << caseFreeTerm(dialect, structure().fields[field]);
  // The first field comes last as a tie-breaker, so that equal texts keep a fixed order. Keys 1
  // "b", 2 "B" and 3 blank give 3, 1, 2.
  terms << key;
  return readKeys(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(key, table_.qualified, where(), terms.join(QStringLiteral(", "))),
                  filterValues_, keys);
}

bool ServerCursor::orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) {
  if (!enter(NeedOpen) || !post()) return false;
  QList<int> fields;
  if (!orderFields({fieldName}, &fields)) return false;
  const ServerDialect& dialect = store_.serverDialect();
  const QString key = dialect.quoteIdentifier(structure().fields[0].name);
  const QString value = dialect.quoteIdentifier(structure().fields[fields.first()].name);
  // Each group joins its values in the order the records were added.
  QVariantList values{separator};
  // The separator leads because its placeholder, in the select list, comes before those of the
  // filter.
  values << filterValues_;
  // Gives each key once, ordered by its joined values. Key 4 with "Red" and then "blue", separated
  // by ",", sorts as "red,blue". string_agg leaves out blanks, so a key with nothing but blanks
  // joins to NULL and comes first.
  return readKeys(QStringLiteral("SELECT k FROM (SELECT %1 AS k, pg_catalog.string_agg(CAST(%2 AS text), "
                                 "CAST(? AS text) ORDER BY quennet_row) AS joined FROM %3%4 GROUP BY %1) g "
                                 "ORDER BY pg_catalog.lower(joined COLLATE \"C\") COLLATE \"C\" NULLS FIRST, k")
                      .arg(key, value, table_.qualified, where()),
                  values, keys);
}

// ---------------------------------------------------------------------------
// Filter

bool ServerCursor::setGenFilter(const GenFilter& filter) {
  if (!enter(NeedOpen) || !post()) return false;
  const TableStructure& structure = this->structure();
  const ServerDialect& dialect = store_.serverDialect();
  QStringList conditions;
  QVariantList values;
  // Conditions and values gather in local variables, so an unknown field or a criterion that
  // cannot be translated leaves the previous filter in force.
  for (auto it = filter.begin(); it != filter.end(); ++it) {
    const int index = structure.fieldIndex(it.key().trimmed());
    if (index < 0) return fail(StatusCode::NotFound, QStringLiteral("Filter: no field %1 in the table").arg(it.key()));
    const FieldDef& field = structure.fields[index];
    qbe::SqlCondition condition;
    if (!qbe::translateCriterion(it.value(), dialect.quoteIdentifier(field.name), field.type, dialect, &condition,
                                 &error_))
      return false;
    if (condition.sql.isEmpty()) continue;
    // The brackets keep an OR inside one criterion from mixing with the AND that joins the fields.
    conditions << QStringLiteral("(%1)").arg(condition.sql);
    values << condition.parameters;
  }
  genFilter_ = filter;
  filter_ = conditions.join(QStringLiteral(" AND "));
  filterValues_ = values;
  invalidateMap();
  return firstAfterFilter();
}

// ---------------------------------------------------------------------------
// Record locks

bool ServerCursorLocks::acquire(qint64 record, Status* error) {
  // Locks on a work table succeed without reaching the store.
  return scratch_ || store_.lock(oid_, record, owner_, error);
}

bool ServerCursorLocks::heldInThisProcess(qint64 record) const {
  return !scratch_ && store_.lockedHere(oid_, record, owner_);
}

bool ServerCursorLocks::release(qint64 record, Status* error) {
  return scratch_ || store_.unlock(oid_, record, owner_, error);
}

// The set of records is not needed, and with oid 0, a closed cursor, there is nothing to free.
bool ServerCursorLocks::releaseEvery(const std::set<qint64>&, Status* error) {
  // The store frees every lock this cursor holds on the table at once.
  return oid_ == 0 || store_.unlockAll(owner_, oid_, error);
}

}  // namespace host::server
