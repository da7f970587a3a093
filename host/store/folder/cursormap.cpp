#include "host/store/folder/internal/cursormap.h"

#include "host/store/folder/internal/changelog.h"

namespace host {

void CursorMap::setUp(Database& db, const QString& path, const TableStructure& structure, bool scratch) {
  path_ = path;
  const bool unique = structure.keyKind == KeyKind::Unique && structure.keyFieldCount > 0;
  PositionMap::Mode mode = PositionMap::Mode::RowidOrder;
  if (unique && structure.keyFieldCount == 1 && structure.fields[0].type != FieldType::Alpha) {
    mode = PositionMap::Mode::IntegerKey;
  } else if (unique) {
    mode = PositionMap::Mode::OtherOrder;
  }
  map_.setMode(mode);
  logKey_.clear();
  logId_.clear();
  if (!scratch && mode != PositionMap::Mode::OtherOrder) {
    // Work tables are read by this process only, and a text key's order cannot be
    // rebuilt from keys alone; the other tables keep a change log.
    logKey_ =
        mode == PositionMap::Mode::IntegerKey ? quoteIdentifier(structure.fields[0].name) : QStringLiteral("rowid");
    logId_ = ChangeLog::ensure(db, logKey_);
  }
}

void CursorMap::connectionClosed() {
  forgetWholeKeys();
  logId_.clear();
}

bool CursorMap::ensure(Database& db, qint64 version, const CursorFilter& filter, const QString& query,
                       bool inTransaction, bool* reread, Status* error) {
  *reread = false;
  if (map_.isValid() && map_.dataVersion() == version) return true;
  const bool changedElsewhere = map_.isValid();
  const bool integerKey = map_.mode() == PositionMap::Mode::IntegerKey;
  if (!logId_.isEmpty() && filter.isEmpty()) {
    if (!ensureLogged(db, version, query, inTransaction, error)) return false;
    *reread = changedElsewhere;
    return true;
  }
  if (!logId_.isEmpty() && integerKey && filter.firstFieldSet() && !(hasWholeKeys_ && wholeKeysVersion_ == version)) {
    // A set of key values: those of them that the process's whole map, caught up,
    // holds. (A filtered map does not follow the log; it is made again this way.)
    if (const KeyMapCache::Snapshot* cached = cachedWholeMap(db)) {
      map_.assign(cached->keys.intersection(*filter.firstFieldSet()), version);
      *reread = changedElsewhere;
      return true;
    }
  }
  if (integerKey && hasWholeKeys_ && wholeKeysVersion_ == version && (filter.isEmpty() || filter.firstFieldSet())) {
    // The whole table's keys at this version are known: the map is those keys, or
    // those of them that the filter's set names.
    if (filter.isEmpty()) {
      map_.assign(wholeKeys_, version);
    } else {
      map_.assign(wholeKeys_.intersection(*filter.firstFieldSet()), version);
    }
    return true;
  }
  if (!map_.build(db, query, filter.parameters(), version, error)) return false;
  // Another connection wrote the file: the caller shows its values. A record that is
  // gone is dealt with where the cursor asks for its position.
  *reread = changedElsewhere;
  return true;
}

bool CursorMap::ensureLogged(Database& db, qint64 version, const QString& query, bool inTransaction, Status* error) {
  std::vector<ChangeLog::Change> changes;
  qint64 last = 0;
  if (map_.isValid() && ChangeLog::since(db, map_.logSeq(), &changes, &last)) {
    map_.catchUp(changes, last, version);
    return true;
  }
  if (const KeyMapCache::Snapshot* cached = cachedWholeMap(db)) {
    map_.assign(cached->keys, version, cached->seq);
    return true;
  }
  return rebuildLogged(db, version, query, inTransaction, error);
}

const KeyMapCache::Snapshot* CursorMap::cachedWholeMap(Database& db) {
  KeyMapCache::Snapshot* cached = KeyMapCache::instance().find(path_, logId_);
  if (!cached) return nullptr;
  std::vector<ChangeLog::Change> changes;
  qint64 last = 0;
  if (!ChangeLog::since(db, cached->seq, &changes, &last)) return nullptr;
  ChangeLog::apply(changes, &cached->keys);
  cached->seq = last;
  return cached;
}

bool CursorMap::rebuildLogged(Database& db, qint64 version, const QString& query, bool inTransaction, Status* error) {
  // The keys and the end of the log from one snapshot, so that the map is exactly
  // the table at that sequence number.
  Status ignored;
  if (!inTransaction) db.exec(QStringLiteral("BEGIN"), &ignored);
  qint64 seq = 0;
  const bool logged = ChangeLog::newest(db, &seq);
  // The largest rowid is found in O(log n) and, for a table whose records were
  // added one after another, is about its number of records.
  qint64 expected = 0;
  {
    Statement largest(db, QStringLiteral("SELECT max(rowid) FROM records"));
    if (largest.isValid() && largest.step()) expected = largest.integer(0);
  }
  const bool ok = map_.build(db, query, {}, version, error, expected);
  if (!inTransaction) db.exec(QStringLiteral("COMMIT"), &ignored);
  if (!ok) return false;
  if (!logged) {
    logId_.clear();  // the log went (the file is no longer what it was): plain rebuilds from now on
    return true;
  }
  map_.setLogSeq(seq);
  KeyMapCache::instance().store(path_, logId_, seq, map_.keys());
  return true;
}

void CursorMap::afterWrite(bool current, bool filtered) {
  // A logged map that missed another connection's write stays as it is: it catches
  // up from the log, this write included, on its next use.
  if (!current && (logId_.isEmpty() || filtered)) map_.invalidate();
}

void CursorMap::keepWholeKeys(qint64 version) {
  if (map_.dataVersion() != version) return;
  wholeKeys_ = map_.keys();
  hasWholeKeys_ = true;
  wholeKeysVersion_ = version;
}

}  // namespace host
