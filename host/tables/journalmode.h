#pragma once
// The journal a connection to a table file writes with. In a folder on a local disk
// the file runs in WAL mode: readers go on while a writer writes, and a reader keeps
// its snapshot. In a network folder (folderkind.h) it runs with a rollback journal
// (journal_mode=DELETE): WAL keeps its readers' and writers' marks in memory shared
// through the -shm file, which a network file system does not share between machines,
// so two machines would each write the log as if alone. With a rollback journal a
// writer waits for the readers of the file to finish and they wait for its commit
// (the busy timeout), and the file locks of the network file system keep them apart.
//
// The mode is kept in the file. A file in WAL mode found in a network folder is
// switched back, which SQLite can do only while no other connection has the file open;
// when it cannot, the connection is refused rather than run in WAL mode.
// Internal to the host.

#include "host/status.h"
#include "host/tables/database.h"

namespace host {

// Sets the mode for db's file (opened, not in a transaction). False, with *error
// naming the table and what to do, only when a network folder's file stays in WAL
// mode; on a local disk a failed switch to WAL leaves the file as it was (SQLite's
// default rollback journal) and returns true.
bool applyJournalMode(Database& db, Status* error);

// The journal mode the file of db is in now ("wal", "delete"...), lower case.
QString journalModeOf(Database& db, const QString& schema = QStringLiteral("main"));

}  // namespace host
