#pragma once
// A parsed query tree written out on one line, for tests to compare and print:
// (AND a b), (OR a b), (NOT a), (w/5 a b), "a phrase", implant* (an ending),
// {wom?n} (a pattern), word@title (a scope), date[19850101..19941231], id[42..].

#include <QString>

#include "host/fulltext/query.h"

namespace host::testing {

QString queryTree(const host::fulltext::Node& node);

}  // namespace host::testing
