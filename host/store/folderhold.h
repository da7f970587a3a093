#pragma once
// FolderHold: a folder that one running process holds for as long as it lives, as a
// session holds its private folder. The holder keeps an exclusive lock (fcntl, which
// a network file system passes on to the other machines) on the folder's file
// "Holder.lock" and names itself in it (LockHolder: user, machine, process), so that
// another process that is refused can say who holds the folder. The system frees the
// lock when the process ends, by a crash too, so a dead holder keeps nobody out.
// Where a network folder's locks are the machine's own, another machine's lock is not
// seen; the name in the file still is, and a holder on another machine counts as
// holding the folder until a process there takes it again (LockHolder::barsThisProcess).
//
// Sessions that find the folder held work in a folder of their own inside it,
// "session-MACHINE-PID", held the same way and removed when they end; one left by a
// process that no longer runs is removed by the next session that starts.

#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/store/lockholder.h"

namespace host {

class FolderHold {
 public:
  enum class Outcome { Held, HeldElsewhere, Failed };

  FolderHold() = default;
  ~FolderHold();
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // Holds folder (made when missing) for this process. HeldElsewhere with *holder
  // naming the process that holds it; Failed with the reason when the folder or its
  // lock file cannot be made or locked.
  Outcome take(const QString& folder, LockHolder* holder, Status* error);
  // Frees the folder: the lock file no longer names this process. removeFolder: the
  // folder goes too, with all it holds (a session's own folder).
  void release(bool removeFolder = false);
  bool holds() const { return descriptor_ >= 0; }
  const QString& folder() const { return folder_; }

  // The folder of this process's own inside folder: "session-MACHINE-PID".
  static QString sessionFolder(const QString& folder);
  // Removes from folder the session folders of processes that no longer run on this
  // machine (those of running ones and of other machines stay); returns their names.
  static QStringList removeDeadSessions(const QString& folder);

 private:
  int descriptor_ = -1;
  QString folder_;
};

}  // namespace host
