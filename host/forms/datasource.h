#pragma once
// Pick-list data sources: "[Table.Field]" names the column whose values fill a list.

#include <QString>
#include <QStringList>

namespace host {

// Splits "[ItemType.ItemType]" into table "ItemType" and field "ItemType"; false for
// any other shape.
bool parseDataSource(const QString& source, QString* table, QString* field);
// The column's non-blank values in record order. A missing table or field, or an
// empty table, gives an empty list (*error says which, when given); a catalogue
// table that is missing or damaged is also reported once (tablehealth.h).
QStringList readColumn(const QString& table, const QString& field, QString* error = nullptr);
// As readColumn, with *names given the value of nameField ("ManuName") of each entry's
// record, in the same order ("" where blank or where the table has no such field).
QStringList readColumnWithNames(const QString& table, const QString& field, const QString& nameField,
                                QStringList* names, QString* error = nullptr);

}  // namespace host
