#pragma once
// Whether one folded index word is one a query's word stands for (exact, an
// ending, a pattern of '*' and '?'), as every engine must match it.

#include <QString>

#include "host/fulltext/query.h"

namespace host::fulltext {

bool wordMatches(const Word& word, const QString& token);

}  // namespace host::fulltext
