#pragma once
// Opening an existing table file for a whole-table operation, and putting a new file
// in its place. Internal to the folder store.

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablelocation.h"

namespace host {

// Opens the file read-write when it can (so that a WAL file can be read while others
// write it), else read-only, with the settings for its kind. False when the table
// is missing or unreadable, and when grouped posts to it were lost (the operation
// would read without them).
bool openExistingTable(const TableLocation& location, Database* db, Status* error);

// Puts the complete table file newFile in place of target by a rename, so the target
// is never half-written; a shared table is replaced in one step, a private work table
// (location.scratch) loses its old file just before. This process's connections to
// the old file let go first, and its -wal, -shm and -journal go: they belong to the
// old file.
// False (newFile removed; a shared target as it was, a work table possibly gone) when
// the rename fails.
bool replaceTableFile(const QString& newFile, const TableLocation& target, Status* error);

}  // namespace host
