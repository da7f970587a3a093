#pragma once
// Private work tables that stand for a whole copy of another table not made yet
// (Table::copyDeferred).
//
// While a copy is pending, the operations that know of it (the set-wise operations
// of table.h and the query engine's inputs) read the source in the target's place:
// the copy would hold the same records, in the same order, under the same
// structure. Any other connection to the target (a cursor, a whole-table operation
// that writes it) makes the copy first: the open observer of Database runs before
// the file is opened. A copy that cannot be made then is kept as a lost write of the
// target (scratchwrites.h), so the operation that opens it fails instead of reading
// a table without its records. Emptying or replacing the target whole drops the
// pending copy; the target's file keeps what it held until then.
//
// sourceUnchanged() tells whether another connection has written the source since
// the copy was deferred, so that a step that read the source in place of the copy
// can tell that it read what the copy holds.
//
// Pending copies are this process's own; one user-interface thread; files by
// absolute path. Internal to the folder store.

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablelocation.h"

namespace host {

class DeferredCopies {
 public:
  static DeferredCopies& instance();

  // Records that target stands for a copy of source; false when the source cannot
  // be opened. A source this process cannot write (a read-only catalogue) is
  // copied at once.
  bool defer(const TableLocation& source, const TableLocation& target, Status* error);
  bool isPending(const QString& targetPath) const { return pending_.count(targetPath) > 0; }
  // The table a reader of location reads: the source while a copy onto it is pending.
  TableLocation readLocation(const TableLocation& location) const;
  QString readPath(const QString& path) const;
  // False when no copy onto target is pending, or when its source has been written
  // (or replaced) since the copy was deferred.
  bool sourceUnchanged(const QString& targetPath);
  // Makes a pending copy now; true when none is pending.
  bool make(const QString& targetPath, Status* error);
  // Forgets a pending copy without making it (the target is emptied or replaced).
  void drop(const QString& targetPath);
  // The open observer's part: makes the copy pending on path, keeping a failure as
  // a lost write of path.
  void makeBeforeOpen(const QString& path);

 private:
  struct Pending {
    TableLocation source;
    TableLocation target;
    std::unique_ptr<Database> watch;  // reads PRAGMA data_version of the source
    qint64 dataVersion = 0;
    qint64 size = 0;
    QDateTime changed;  // the source file's metadata change time (a rename in its place changes it)
  };
  std::map<QString, Pending> pending_;
};

}  // namespace host
