#pragma once
// The date of an imported record: checked as the catalogue reads a date, and read
// from one "Date" column when the file gives it that way.
//
// A catalogue date is three numbers, month, day and year, checked by the one rule of
// a document's date (host/values/documentdate.h).
//
// One Date column holds "m/d/yyyy" (or "d/m/yyyy" when the file's order is day
// first), "yyyy-mm-dd", "yyyy" (the year alone: month and day 0), "m/yyyy" (day 0),
// or a month named in English ("March 15, 1998", "15 Mar 1998", "March 1998"); a
// blank one leaves the three fields blank. A year of one or two digits is of the
// twentieth century, as FINDER reads it ("3/15/98" is 1998). A date that does not
// read in the file's order but would in the other one is refused with that reason,
// never guessed.

#include <QString>

#include "host/values/documentdate.h"

namespace host {

enum class DateOrder { MonthDay, DayMonth };

// How a refusal names the way to choose day-first dates ("--date-order dmy").
struct DateOrderWords {
  QString dayFirst = QStringLiteral("--date-order dmy");
  QString monthFirst = QStringLiteral("--date-order mdy");
};

// Reads a Date column's text (not blank); false with the reason.
bool readDateText(const QString& text, DateParts* parts, QString* reason, DateOrder order = DateOrder::MonthDay,
                  const DateOrderWords& words = {});

}  // namespace host
