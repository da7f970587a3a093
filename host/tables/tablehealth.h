#pragma once
// Whether a table file is whole, and saying so once. A table that is missing, that
// cannot be read, that is no table file, that is shorter than its own pages or that
// fails SQLite's quick check must never be taken for an empty table: the executable
// checks the catalogue's tables at start-up, a form checks the tables it shows when
// it opens, and each failing table is reported once in this process.
//
// check() reads the file's header and size every time, which costs next to nothing.
// SQLite's quick check reads every page (about a second for the main table of a
// million documents), so it runs once per file in a process, and again only when the
// file was replaced by another (a new inode).

#include <QString>

#include "host/status.h"

namespace host {

class TableHealth {
 public:
  // True when the table (alias allowed) is whole. False with the reason in *why:
  // NotFound for a missing table, Io for one that cannot be read or is damaged. The
  // message names the table and says why on a second line ("\n"), as a box shows it.
  static bool check(const QString& tableName, Status* why);

  // Checks a shared table and, when it fails, shows the reason in a box titled
  // "ERROR" unless the same failure of this table was shown before in this process.
  // Work tables (":PRIV:") are not checked here and count as whole. Returns check().
  static bool checkAndReport(const QString& tableName, Status* why = nullptr);

  // Forgets what was checked and reported (a test that makes a table again).
  static void forget();
};

}  // namespace host
