#pragma once
// Whether a table is whole, and saying so once. A table that is missing, that cannot
// be read or that is damaged must never be taken for an empty table: the executable
// checks the catalogue's tables at start-up (a headless run waits for the verdicts,
// the window does not), a form checks the tables it shows when it opens, and each
// failing table is reported once in this process. The session's
// store does the checking (the folder store: the file's header and size every time,
// SQLite's quick check once per file; host/store/folder/internal/foldertablehealth.h).

#include <QString>
#include <QStringList>

#include "host/status.h"

namespace host {

class TableHealth {
 public:
  // True when the table (alias allowed) is whole. False with the reason in *why (why
  // may be null):
  // NotFound for a missing table, Io for one that cannot be read or is damaged. The
  // message names the table and says why on a second line ("\n"), as a box shows it.
  static bool check(const QString& tableName, Status* why);
  // Checks these shared tables ahead, side by side, so that checking a catalogue
  // takes as long as its largest table rather than all of them; check() then takes
  // their verdicts. Call it from the thread that calls check(), with no other table
  // work under way.
  static void checkAhead(const QStringList& tableNames);
  // Checks a shared table and, when it fails, shows the reason in a box titled
  // "ERROR" unless the same failure of this table was shown before in this process.
  // Work tables (":PRIV:") are not checked here and count as whole. Returns check().
  static bool checkAndReport(const QString& tableName, Status* why = nullptr);
  // For a form opening in the window: reports as checkAndReport() does, but a
  // verdict the store needs long for (every page read) may come later, from the
  // event loop, so the form does not wait for it. Call it from the main thread.
  static void checkInBackground(const QStringList& tableNames);
  // Forgets what was checked and reported (a test that makes a table again).
  static void forget();
};

}  // namespace host
