#pragma once
// After each run, FINDER leaves a note of what produced its hits: the criteria
// fields that were not blank, with their text as typed, and how many documents the
// run found (the count its closing box showed; host/transfer/lastsearch.h). An
// export of the hits shows them. A note that cannot be written changes nothing of
// the search. The run also goes into the catalogue's search log
// (host/searches/searchlog.h) with the IDs of the hit table, unless a step failed; a
// log that cannot be written is said on the status line.

#include "search/searchstate.h"

namespace search {

void recordTypedCriteria(const SearchVars& vars, SearchContext& context);

}  // namespace search
