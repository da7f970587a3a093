#pragma once
// The words every store's cursor says when it refuses a record for its key, so that
// a user reads the same on every store, and the rule of a document's date that every
// write of a shared table keeps.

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
// A table that carries a document date (the fields DateMon, DateDay and DateYear):
// the three give a date that can exist (host/values/documentdate.h). Checked when
// any of the three is written (marked in changed, when given). Ok, or InvalidValue
// naming the field and why ("DateMon: there is no month 13") with its position in
// *field (when given).
Status impossibleDate(const TableStructure& structure, const QVariantList& values, const QList<bool>* changed = nullptr,
                      int* field = nullptr);

// True when field is the month, day or year of a table that carries a document
// date; a 0 there means "not given" and is shown blank wherever the date is shown.
bool isDocumentDatePart(const TableStructure& structure, int field);

// A write refused because this user may only read: "Table NAME is read-only" for a
// private work table, "The catalogue is read-only" for a shared one.
Status readOnlyRefusal(const QString& displayName, bool privateTable);
// A write to a shared table that the server refused because this user's role may
// only read the catalogue: "You may read this catalogue but not change it".
Status readOnlyRoleRefusal();

}  // namespace host
