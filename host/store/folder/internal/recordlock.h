#pragma once
// Record locks that hold across processes, kept in the quennet_locks table of the
// table file (see tablefile.h). A lock names its holder: user, host and process. A
// lock whose holder process no longer runs on this host is stale and is taken over,
// so a crash never leaves a record locked for ever. Inside one process the registry
// (tableregistry.h) tells the holding cursor apart from the others.
//
// Taking a lock is one short write transaction (BEGIN IMMEDIATE, look, insert), so
// two processes racing for the same record cannot both win. A lock held elsewhere
// is refused at once (the waiting is recordlockset.h's); the refusal says since
// when it is held. Internal to the folder store.

#include <QDateTime>
#include <QString>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/lockholder.h"

namespace host {

// Takes the lock on record (a rowid) for owner. True when owner holds it afterwards
// (also when it held it already). False with Locked naming the holder when someone
// else holds it, or Io when the file cannot be written.
bool acquireRecordLock(Database& db, const QString& path, qint64 record, const void* owner, Status* error);

// The time in a lock row's taken column (SQLite's datetime('now'), UTC).
QDateTime lockTakenAt(const QString& text);

// Frees owner's lock on record; a lock owner does not hold is left alone.
bool releaseRecordLock(Database& db, const QString& path, qint64 record, const void* owner, Status* error);

}  // namespace host
