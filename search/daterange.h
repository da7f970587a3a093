#pragma once
// The "Dates" step of the search run: turns the six date fields of the criteria form
// into a date range, or reports the first invalid part in one box, and copies every
// main-table document dated inside the range into the candidate table.
//
// Years: 1..99 read as 1901..1999; a four-digit year (1000..9999) is taken as it
// stands. Any other year is invalid. A field counts as not given when it is blank or
// 0; a field that holds no whole number (a letter) is an invalid part. Without a
// start year there is no range: an end date given alone is not used, and the status
// line says so (cleared by the next run that has a start year or no end date).
//
// Afterwards: the candidate table holds exactly the documents inside a valid range
// (and is empty otherwise); dateStop, noDates, startDate, endDate are set; searchStep
// is "DocumentType" when the run goes on (a valid range that takes in at least one
// document, or no start year at all) and "Done" otherwise.

#include "search/searchstate.h"

namespace search {

void runDatesStep(SearchVars& vars, SearchContext& context);

// The message text for one side's three fields as entered ("Start Date : " or
// "End Date : "), each padded with "0" to two characters.
QString invalidDateText(const QString& side, const QVariant& month, const QVariant& day, const QVariant& year);

}  // namespace search
