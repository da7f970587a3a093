#pragma once
// The words every store's cursor says when it refuses a record for its key, so that
// a user reads the same on every store.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host {

// A value as a refusal names it: "(blank)" for a blank one.
QString displayValue(const QVariant& value);
// The first field of a unique key that is blank in values (of those marked in
// changed, when given); -1 when none is, or the table has no unique key.
int blankKeyField(const TableStructure& structure, const QVariantList& values, const QList<bool>* changed = nullptr);
// "Key violation: the key field NAME is blank"
Status blankKeyViolation(const TableStructure& structure, int field);
// "Key violation: a record with ID 7, Name Bob exists"
Status takenKeyViolation(const TableStructure& structure, const QVariantList& values);
// What an import's bulk writer says of a record it refuses: "TABLE: " and why, or
// for a taken key "TABLE holds a record with the key 7 already".
Status refusedForWrite(const QString& displayName, const Status& why);
Status keyHeldForWrite(const QString& displayName, const QVariant& key);
// A write refused because this user may only read: "Table NAME is read-only" for a
// private work table, "The catalogue is read-only" for a shared one.
Status readOnlyRefusal(const QString& displayName, bool privateTable);

}  // namespace host
