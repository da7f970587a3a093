#pragma once
// Who holds a record lock: a user, on a machine, in a process. Every store names the
// holder of a lock it refuses this way, and the transfer code records the user of a
// run under the same name.

#include <QDateTime>
#include <QString>

namespace host {

struct LockHolder {
  QString user;
  QString host;
  qint64 pid = 0;
  // When the lock was taken; invalid when not known.
  QDateTime since;

  // This process.
  static const LockHolder& self();
  // "Record is locked by USER on HOST", and " since 14:02" (the local time it was
  // taken; with the date when not today) when since is known.
  QString lockedMessage() const;
  // True when this holder, read from a lock row, keeps this process out: a process
  // on another host, or another process on this host that still runs. A row of this
  // process, or of a process here that no longer runs, keeps nobody out.
  bool barsThisProcess() const;
};

// True when a process with this id runs on this host.
bool processIsRunning(qint64 pid);

}  // namespace host
