#pragma once
// Finding a record again on a cursor of its own: a form's view reads through one
// cursor and writes through another, and other users' posts may have moved the
// record between the two. Internal to the forms runtime.

#include <QVariant>
#include <QVector>

#include "host/tables/tcursor.h"

namespace host {

// Every field of the cursor's current record, in field order.
QVector<QVariant> readRecord(const tCursor& cursor);

// True when the table's records are told apart by a unique key (its first
// keyFieldCount fields).
bool hasUniqueKey(const TableStructure& structure);

// Moves the cursor to the record whose fields equal `record`: first tried at
// record number `hint`, then looked for in a scan. False (the cursor somewhere in
// between) when no visible record equals it.
bool seekRecord(tCursor& cursor, const QVector<QVariant>& record, qint64 hint);

// Moves the cursor to the record `record` names: in a table with a unique key the
// one with the same key, whatever its other fields hold now (through the key's
// index, whatever other users added or removed); elsewhere the one with equal
// fields, nearest record number `hint` first. False when no visible record is it.
bool followRecord(tCursor& cursor, const QVector<QVariant>& record, qint64 hint);

}  // namespace host
