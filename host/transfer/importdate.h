#pragma once
// The date of an imported record: checked as the catalogue reads a date, and read
// from one "Date" column when the file gives it that way.
//
// A catalogue date is three numbers, month, day and year, checked by the one rule of
// a document's date (host/values/documentdate.h).
//
// One Date column holds "m/d/yyyy" (month, day, year), "yyyy-mm-dd", "yyyy" (the
// year alone: month and day 0) or "m/yyyy" (day 0); a blank one leaves the three
// fields blank. A year is always written with four digits.

#include <QString>

#include "host/values/documentdate.h"

namespace host {

// Reads a Date column's text (not blank); false with the reason.
bool readDateText(const QString& text, DateParts* parts, QString* reason);

}  // namespace host
