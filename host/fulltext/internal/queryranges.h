#pragma once
// The values of the date: and id: scopes of a Find Anywhere query, read into a
// range from first to last. A date is a year (1985; 1 to 99 read as 1901 to 1999,
// as the search form reads years), month/year (3/1990) or month/day/year
// (3/15/1990); an ID is a whole number. Either may stand alone (the whole year,
// month or day), as a range a..b (from the first day of a to the last day of b; an
// end left out is open), or after >=, >, <= or <.

#include <QString>
#include <QtGlobal>

namespace host::fulltext {

struct RangeProblem {
  QString message;  // without its column
  int offset = 0;   // where in the value the fault is, in UTF-16 units
};

// The days value names, as yyyymmdd. False with *problem when it names none.
bool parseDateRange(const QString& value, qint64* first, qint64* last, RangeProblem* problem);

// The IDs value names. False with *problem when it names none.
bool parseIdRange(const QString& value, qint64* first, qint64* last, RangeProblem* problem);

}  // namespace host::fulltext
