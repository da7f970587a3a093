#pragma once
// Before a lookup-list entry is deleted: how many documents use the value, counted
// through the catalogue's tables, and the question that asks whether to delete an
// entry that documents still use. Deleting the entry changes no document; the value
// is only no longer offered by the search form's lists.

#include <QString>
#include <QVariantMap>

namespace editors {

struct ListUsage {
  QString listField;  // the list's field whose value documents use ("ManuAbbrev")
  QString table;      // the catalogue table that holds the documents' values ("TAVOMANU.DB")
  QString field;      // its field ("MfgAbbrev")
};

// The number of distinct documents (by ID) whose field holds value, ignoring case as
// searches do. False with the reason when the table cannot be read.
bool countDocumentsUsing(const ListUsage& usage, const QString& value, qint64* count, QString* reason);

// The list row's value is used by no document, or the user chose to delete it all the
// same; false keeps the row.
bool confirmListDelete(const ListUsage& usage, const QVariantMap& row);

}  // namespace editors
