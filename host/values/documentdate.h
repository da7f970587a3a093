#pragma once
// The one rule of a document's date, for every path that writes or reads one (the
// record form and its grids, handlers, import, migrate, `quennet check`, the
// search's date range).
//
// A document date is three numbers, month, day and year, where 0 means "not given"
// and a year of 0 means no date at all. The parts must name a date that can exist:
// a month of 1 to 12, a day that the month has in that year (29 February only in a
// leap year), a day only together with a month, a year of at most four digits.
// Month and year alone, or the year alone, are dates (the first of the month, or
// 1 January). With the year not given, any year that has the day will do.

#include <QString>

namespace host {

struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
  enum Part { Month, Day, Year };
};

// "" when the parts can stand as a document's date, else the reason ("there is no
// month 13"), and in *part (when given) the part that is wrong.
QString checkDateParts(const DateParts& parts, DateParts::Part* part = nullptr);

}  // namespace host
