#pragma once
// The two catalogue tables of saved searches and the search log, shared by every user
// of the catalogue in its working directory (or its schema on a server):
//   SRCHLOG   SeqNo I (unique key), User A64, Machine A64, Time A25, Kind A10,
//             Search A10000, Found I, Digest A64: one record for each search run
//   SEARCHES  Name A80 (index), Owner A64, Kind A10, Search A10000, SavedBy A64,
//             SavedAt A25: one record for each saved search; Owner is blank for the
//             team's, else the user whose own it is
// Times are UTC, ISO 8601 ("2027-01-03T02:40:00Z"). Kind is "criteria" (FINDER's
// fields, criteriatext.h) or "anywhere" (a Find Anywhere query).
// The tables are made when first needed, through the table API, so on both stores;
// `quennet init` makes them for a new catalogue.

#include <QList>
#include <QString>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host {

inline const QString kSearchLogTable = QStringLiteral("SRCHLOG.DB");
inline const QString kSavedSearchTable = QStringLiteral("SEARCHES.DB");

enum class SearchKind { Criteria, Anywhere };
QString searchKindCode(SearchKind kind);  // "criteria", "anywhere"
// False for a code that is neither.
bool searchKindFromCode(const QString& code, SearchKind* kind);

TableStructure searchLogStructure();
TableStructure savedSearchStructure();

// Makes the table (one of the two above) unless it exists; false with the reason
// when it cannot be made (a read-only catalogue, a team member on a server who may
// not make tables).
bool ensureSearchTable(const QString& name, Status* error);
// True when the open table has every field of its structure (one of the two above);
// false with the reason for a table that is not one (another table under its name).
bool checkSearchTable(const TableStructure& found, const QString& name, Status* error);
// Both tables, for a new catalogue.
bool ensureSearchTables(Status* error);

// Now, as the tables keep times.
QString searchTimeNow();

}  // namespace host
