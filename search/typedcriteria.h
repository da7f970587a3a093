#pragma once
// After each run, FINDER leaves a note of what produced its hits: the criteria
// fields that were not blank, with their text as typed, and how many documents the
// run found (the count its closing box showed; host/transfer/lastsearch.h). An
// export of the hits shows them. A note that cannot be written changes nothing of
// the search.

#include "search/searchstate.h"

namespace search {

void recordTypedCriteria(const SearchVars& vars, SearchContext& context);

}  // namespace search
