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

}  // namespace host
