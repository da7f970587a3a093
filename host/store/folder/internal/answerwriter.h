#pragma once
// Runs a translated query and puts its answer in place of the answer table.
// Internal to the folder store.
//
// What it promises: the answer is written into a new table file beside the target,
// on one connection that has every input attached read-only, by one INSERT ... SELECT
// in one transaction; only when that has committed (so every input has been read in
// full) does the new file replace the target, by a rename. The target's leftover
// -wal, -shm and -journal files are moved aside first, since SQLite would otherwise
// replay them onto the new file. On any failure the new file is removed and the
// target, with its side files, is as it was.

#include <QList>
#include <QString>

#include "host/status.h"
#include "host/store/store.h"

namespace host {

struct AttachedInput {
  QString schema;  // the schema the statement reads it under
  QString path;    // the table file
};

// scratch: the target is a private work table; its answer needs no sync to disk.
bool writeAnswer(const QList<AttachedInput>& inputs, const QueryStatement& statement, const QString& targetPath,
                 bool scratch, Status* error);

}  // namespace host
