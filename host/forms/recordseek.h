#pragma once
// Finding a record again on a cursor of its own: a form's view reads through one
// cursor and writes through another, and another user's post may have moved the
// record between the two. Internal to the forms runtime.

#include <QVariant>
#include <QVector>

#include "host/tables/tcursor.h"

namespace host {

// Every field of the cursor's current record, in field order.
QVector<QVariant> readRecord(const tCursor& cursor);

// Moves the cursor to the record whose fields equal `record`: first tried at
// record number `hint`, then looked for in a scan. False (the cursor somewhere in
// between) when no visible record equals it.
bool seekRecord(tCursor& cursor, const QVector<QVariant>& record, qint64 hint);

}  // namespace host
