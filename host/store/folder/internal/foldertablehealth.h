#pragma once
// The folder store's side of TableHealth (host/tables/tablehealth.h, which gives the
// contract of each call): whether a table file is whole. A table that is missing,
// that cannot be read, that is no table file, that is shorter than its own pages or
// that fails SQLite's quick check is not whole.
//
// check() reads the file's header and size every time, which costs next to nothing.
// SQLite's quick check reads every page (about a second for the main table of a
// million documents), so it runs once per file in a process, and again only when the
// file was replaced by another (a new inode); checkAhead() starts the quick checks of
// several shared tables side by side, a thread each (work tables are passed over),
// and check() waits for the verdict it needs. checkInBackground() is for a form
// opening in the window: what the header shows is said at once, and a quick check's
// verdict of damage is said from the event loop when it comes, so the form does not
// wait for every page of its tables to be read. A check still running when the
// process ends (or forget() is called) is interrupted, not waited for.
// Internal to the folder store.

#include <QString>
#include <QStringList>

#include "host/status.h"

namespace host {

class FolderTableHealth {
 public:
  static bool check(const QString& tableName, Status* why);
  static void checkAhead(const QStringList& tableNames);
  static void checkInBackground(const QStringList& tableNames);
  static bool checkAndReport(const QString& tableName, Status* why = nullptr);
  static void forget();
};

}  // namespace host
