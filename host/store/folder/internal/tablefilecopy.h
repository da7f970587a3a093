#pragma once
// Copies one open table file whole into a new file with SQLite's backup interface:
// one read transaction on the source, so the copy is the table as it stood at one
// moment, with what still lies in its -wal file, while others may go on writing it.
// The copy keeps structure, key and records; it gets a change log of its own (a
// shared table) or none (a work table), no record locks (they name records of the
// source), and the rollback journal, so it is one self-contained file. Internal to
// the folder store.

#include <QString>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablelocation.h"

namespace host {

// path must not be in use; a file there is overwritten. scratch: the copy is a
// private work table (no sync, no change log). False with the reason; the caller
// removes what is left at path.
bool copyTableFile(Database& source, const QString& path, bool scratch, Status* error);

// Copies the table at source whole onto target (Table::copy): the target is either
// as it was or the complete copy. False when the source is missing or the target
// cannot be written.
bool copyTableWhole(const TableLocation& source, const TableLocation& target, Status* error);

}  // namespace host
