#pragma once
// Grouped writes to private work tables.
//
// A cursor on a work table of the private folder (scratch) does not commit each
// post: its first write opens a write transaction that later posts join, so filling
// a work table of 100 000 records costs one commit instead of 100 000. Every other
// reader in this process must still see those records, so the group is committed
//   - before any other connection of this process opens the file (Database::open:
//     whole-table operations, the query engine) and before another cursor on it
//     starts an operation (CursorImpl::enter);
//   - before the file is replaced whole, and when its cursor closes;
//   - when the event loop next turns (a zero timer, and the dispatcher's
//     aboutToBlock), so nothing stays uncommitted once control is back with the user.
// Shared tables never group: their posts commit when the call returns.
//
// A group that cannot be committed (a full disk) is rolled back, and its posts,
// which each returned true, are lost. That is never silent: the writer hands the
// failure to lost(), which shows it on the status line at once and keeps it for the
// file until the next operation on it takes it (takeFailure: a cursor's operation,
// a whole-table operation, a query reading the file), which then fails with it.
//
// One user-interface thread; files are identified by absolute path. Internal to the folder store.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <map>

#include "host/status.h"

namespace host {

// A connection that holds a grouped write transaction and can commit it.
class ScratchWriter {
 public:
  virtual ~ScratchWriter() = default;
  virtual void commitGroup() = 0;
};

class ScratchWrites {
 public:
  static ScratchWrites& instance();

  // writer has opened a grouped transaction on path (at most one per file).
  void opened(const QString& path, ScratchWriter* writer);
  // writer's group on path has ended (committed or rolled back).
  void closed(const QString& path, ScratchWriter* writer);

  // Commits the group on path unless `except` holds it (the caller itself).
  void commit(const QString& path, const ScratchWriter* except = nullptr);
  void commitAll();
  bool isOpen(const QString& path) const { return writers_.count(path) > 0; }

  // The group on path could not be committed: failure goes on the status line and is
  // kept for path (a later one replaces it).
  void lost(const QString& path, const Status& failure);
  // True when a failure is kept for path: hands it over in *failure and forgets it.
  bool takeFailure(const QString& path, Status* failure);

  // From now on every connection opened in the host first commits the group on its
  // file and makes a copy deferred onto it (deferredcopies.h).
  void watchOpens();

 private:
  ScratchWrites() = default;
  void scheduleCommit();

  std::map<QString, ScratchWriter*> writers_;
  std::map<QString, Status> failures_;
  QPointer<QCoreApplication> scheduledIn_;  // a commit is due in this application's event loop
  QPointer<QAbstractEventDispatcher> hookedTo_;
  bool hooked_ = false;
};

}  // namespace host
