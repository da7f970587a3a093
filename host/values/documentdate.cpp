#include "host/values/documentdate.h"

#include <QDate>

namespace host {

QString checkDateParts(const DateParts& parts, DateParts::Part* part) {
  auto wrong = [part](DateParts::Part which, const QString& reason) {
    if (part) *part = which;
    return reason;
  };
  if (parts.year < 0 || parts.year > 9999)
    return wrong(DateParts::Year, QStringLiteral("the year %1 is not a year of four digits").arg(parts.year));
  if (parts.month < 0 || parts.month > 12)
    return wrong(DateParts::Month, QStringLiteral("there is no month %1").arg(parts.month));
  if (parts.day < 0 || parts.day > 31)
    return wrong(DateParts::Day, QStringLiteral("there is no day %1").arg(parts.day));
  // A day without its month names no date ("0/15/1998" is no day of any year).
  if (parts.month == 0 && parts.day > 0)
    return wrong(DateParts::Day, QStringLiteral("a day (%1) needs a month").arg(parts.day));
  if (parts.month > 0 && parts.day > 0) {
    // Year 0 (not given): any year that has the day will do, a leap year for 29 February.
    const int year = parts.year > 0 ? parts.year : 2000;
    if (!QDate::isValid(year, parts.month, parts.day))
      return wrong(
          DateParts::Day,
          QStringLiteral("%1/%2/%3 is no day of the calendar").arg(parts.month).arg(parts.day).arg(parts.year));
  }
  return {};
}

}  // namespace host
