#pragma once
// A fault seam for the table engine's tests: a SQLite file system, wrapped around
// the default one and made the process's default while a FailingWrites lives, that
// fails writes to chosen files with an I/O error (as a full disk would) and passes
// everything else through. Connections opened before it was made keep the default.

#include <QString>

namespace host::testing {

class FailingWrites {
 public:
  FailingWrites();
  ~FailingWrites();
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;

  // From now on every write to a file whose path ends with suffix fails
  // ("TAVOKEYS.DB-wal"); "" lets every write through again.
  void failWritesTo(const QString& suffix);
};

}  // namespace host::testing
