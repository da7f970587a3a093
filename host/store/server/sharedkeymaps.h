#pragma once
// The last whole position map this process read of each logged table (a table keyed
// by one number, or one in quennet_row order), with the change log's number it is
// exact at. A cursor that needs a map copies it and catches up from the log in
// O(changes) instead of reading every key of the table again: New Item opens a cursor
// on the main table for each press, and at 1 000 000 documents reading the keys took
// 200 ms each time. Only unfiltered maps are kept; a map is exact at its number
// whoever wrote the table since, because the log holds every change after it (when
// the log no longer reaches back that far, the reader is told to rebuild).

#include <QHash>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace host::server {

class SharedKeyMaps {
 public:
  struct Map {
    std::shared_ptr<const std::vector<qint64>> keys;  // null: none kept
    qint64 logSeq = 0;
  };

  // The map kept for the table (by oid); keys null when there is none.
  Map find(quint32 table) const { return maps_.value(table); }
  // Keeps a copy of keys as the table's map at logSeq, in place of an older one.
  void keep(quint32 table, const std::vector<qint64>& keys, qint64 logSeq);
  // The table was dropped or replaced: its map (and oid) may not be used again.
  void forget(quint32 table) { maps_.remove(table); }

 private:
  QHash<quint32, Map> maps_;
};

}  // namespace host::server
