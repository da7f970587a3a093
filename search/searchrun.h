#pragma once
// The search run behind FINDER's Run Search button, as a sequence of named steps:
// "Dates" (daterange.h), "DocumentType", "Criteria", "RunQuery" (criteriaquery.h),
// "Manufacturer", "KeyWord", "Name" (detailpass.h), until searchStep is "Done".
//
// Every run starts by emptying the hit table, so a run that ends early (an invalid
// date, criteria that match nothing, a failed query) hands on no document of an
// earlier run. It ends with one box telling how many documents the hit table holds,
// except after a step that could not use a table (stepfailure.h), whose "ERROR" box
// is the run's last.
// The title and wait forms are the caller's (FINDER opens them around the run).

#include "search/searchstate.h"

namespace search {

// Runs the one step that vars.searchStep names; the step sets the next one. An
// unknown name ends the run.
void runSearchStep(SearchVars& vars, SearchContext& context);

// The closing box of a run, for what the hit table holds. A hit table that cannot be
// read gets the reason instead (stepfailure.h): its count is unknown, and "No
// matching records" would be a false answer.
void showSearchResult(SearchVars& vars);

// Empties the hit table, runs every step from "Dates" to "Done", then shows the
// closing box ("N Matching records\nwere found!" or "No matching records\nwere found!")
// unless a step failed.
void runSearch(SearchVars& vars, SearchContext& context);

}  // namespace search
