#pragma once
// The date of an imported record: checked as the catalogue reads a date, and read
// from one "Date" column when the file gives it that way.
//
// A catalogue date is three numbers, month, day and year, where 0 means "not given"
// (a year of 0: no date at all). The parts must name a day that exists: a month of
// 1 to 12, a day that the month has (29 February only in a leap year), a year of at
// most four digits.
//
// One Date column holds "m/d/yyyy" (month, day, year), "yyyy-mm-dd", "yyyy" (the
// year alone: month and day 0) or "m/yyyy" (day 0); a blank one leaves the three
// fields blank. A year is always written with four digits.

#include <QString>

namespace host {

struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
  enum Part { Month, Day, Year };
};

// "" when the parts can stand as a catalogue date, else the reason, and in *part
// (when given) the part that is wrong.
QString checkDateParts(const DateParts& parts, DateParts::Part* part = nullptr);

// Reads a Date column's text (not blank); false with the reason.
bool readDateText(const QString& text, DateParts* parts, QString* reason);

}  // namespace host
