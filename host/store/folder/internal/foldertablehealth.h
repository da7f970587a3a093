#pragma once
// Whether a table file is whole, and saying so once: the folder store's side of
// host/tables/tablehealth.h. A table that is missing, that cannot be read, that is
// no table file, that is shorter than its own pages or that fails SQLite's quick
// check must never be taken for an empty table: the executable checks the
// catalogue's tables at start-up, a form checks the tables it shows when it opens,
// and each failing table is reported once in this process.
//
// check() reads the file's header and size every time, which costs next to nothing.
// SQLite's quick check reads every page (about a second for the main table of a
// million documents), so it runs once per file in a process, and again only when the
// file was replaced by another (a new inode). Internal to the folder store.

#include <QString>
#include <QStringList>

#include "host/status.h"

namespace host {

class FolderTableHealth {
 public:
  // True when the table (alias allowed) is whole. False with the reason in *why:
  // NotFound for a missing table, Io for one that cannot be read or is damaged. The
  // message names the table and says why on a second line ("\n"), as a box shows it.
  static bool check(const QString& tableName, Status* why);

  // Runs the quick checks that check() would run for these shared tables side by
  // side, a thread each (work tables are passed over), so that checking a catalogue
  // takes as long as its largest table rather than all of them; check() then takes
  // their verdicts. Call it from the thread that calls check(), with no other table
  // work under way.
  static void checkAhead(const QStringList& tableNames);

  // Checks a shared table and, when it fails, shows the reason in a box titled
  // "ERROR" unless the same failure of this table was shown before in this process.
  // Work tables (":PRIV:") are not checked here and count as whole. Returns check().
  static bool checkAndReport(const QString& tableName, Status* why = nullptr);

  // Forgets what was checked and reported (a test that makes a table again).
  static void forget();
};

}  // namespace host
