#pragma once
// The one parser of the Find Anywhere query language (docs/guide.md, "Find
// Anywhere"): words (a blank between them means AND), AND / &, OR, AND NOT /
// BUT NOT / -word, parentheses, "phrases", word endings (implant! implant*), one
// character (wom?n), a leading wildcard (*cone), w/N and pre/N, field scopes
// (title: ... id:), date: and id: ranges. OR binds first, then the proximity
// connectors, then AND, then AND NOT.
//
// A query that cannot be parsed gives a message that names the column where the
// fault is, from 1 ("Unbalanced quote at column 14").

#include <QString>

#include "host/fulltext/query.h"

namespace host::fulltext {

struct QueryError {
  QString message;  // the whole text, with its column ("Unbalanced quote at column 14")
  int column = 0;   // from 1
};

// Parses text into *query. False with *error when it cannot be parsed; a query
// that holds nothing to search for ("", "( )", punctuation alone) cannot, while
// one of a date: or id: range alone can.
bool parseQuery(const QString& text, Query* query, QueryError* error);

}  // namespace host::fulltext
