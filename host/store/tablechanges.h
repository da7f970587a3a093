#pragma once
// What a table's change log records, on every store: each change as the map entry
// it touches (the key value for a table keyed by one integer, else the record's
// row number) and whether that entry was added or removed, or the whole table
// emptied, in commit order. A store keeps the newest kKeep entries of a table; a
// reader whose point in the log is older reads its map anew.

#include <QtGlobal>

namespace host {

struct TableChanges {
  static constexpr qint64 kKeep = 4096;

  // The numbers are written in the logs as they stand.
  enum Op : int { Emptied = 0, Added = 1, Removed = 2 };
  struct Change {
    qint64 key = 0;
    int op = Added;
    bool operator==(const Change& other) const { return key == other.key && op == other.op; }
  };
};

}  // namespace host
