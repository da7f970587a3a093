#pragma once
// The position map of one cursor (positionmap.h) and how it is kept current: for a
// shared table ordered by one integer key or by rowid, the unfiltered map follows
// the table's change log (changelog.h), so after another connection's write it
// catches up in O(changes), and a freshly opened cursor takes the process's last
// whole map (keymapcache.h), sharing its keys, and catches that up, rather than
// walking the key index.
// While a filter is in force, the unfiltered keys of an integer-keyed table are
// kept, so a filter that is a set of key values builds its map by intersection and
// lifting the filter takes them back, as long as the file has not changed since.
//
// A false return keeps the reason in *error. Internal to the folder store.

#include <QString>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/cursorfilter.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/keymapcache.h"
#include "host/store/folder/internal/positionmap.h"
#include "host/store/tablestructure.h"

namespace host {

class CursorMap {
 public:
  // After the connection opens: the map's mode follows the table's order; a shared
  // table (not scratch) whose order the log can follow gets its change log made.
  void setUp(Database& db, const QString& path, const TableStructure& structure, bool scratch);
  // The connection closed: versions of another connection do not compare.
  void connectionClosed();

  PositionMap& map() { return map_; }
  const PositionMap& map() const { return map_; }
  PositionMap::Mode mode() const { return map_.mode(); }
  // The table keeps a change log; logKey() is the column it records.
  bool isLogged() const { return !logId_.isEmpty(); }
  const QString& logKey() const { return logKey_; }

  // Brings the map to version (PRAGMA data_version) for filter; query gives the
  // entries of the visible records in record order. inTransaction: the caller's
  // read or write transaction is open (else a rebuild opens its own, so keys and
  // log come from one snapshot). *reread: the map was current once and another
  // connection has written the file since, perhaps the current record.
  bool ensure(Database& db, qint64 version, const CursorFilter& filter, const QString& query, bool inTransaction,
              bool* reread, Status* error);
  // After a write of this cursor: applied in place by the caller while the map was
  // current (nobody else wrote since); a logged unfiltered map otherwise waits to
  // catch up; any other map is built again.
  void afterWrite(bool current, bool filtered);
  // Any write through this connection: the kept unfiltered keys may no longer hold,
  // since the connection's own writes leave data_version as it was.
  void forgetWholeKeys() {
    hasWholeKeys_ = false;
    wholeKeys_.clear();
  }
  // A filter is about to be set on an unfiltered, valid map of an integer-keyed
  // table: its keys are kept when the map is at version.
  void keepWholeKeys(qint64 version);

 private:
  bool ensureLogged(Database& db, qint64 version, const QString& query, bool inTransaction, Status* error);
  bool rebuildLogged(Database& db, qint64 version, const QString& query, bool inTransaction, Status* error);
  // The process's whole map of this file caught up to the log, or nullptr when there
  // is none or the log no longer reaches back to it.
  const KeyMapCache::Snapshot* cachedWholeMap(Database& db);

  PositionMap map_;
  QString path_;
  QString logKey_;  // the column the change log records ("rowid" or the integer key)
  QString logId_;   // the file's change log; empty when it has none
  bool hasWholeKeys_ = false;
  KeyList wholeKeys_;  // shares its keys with the map it was taken from
  qint64 wholeKeysVersion_ = -1;
};

}  // namespace host
