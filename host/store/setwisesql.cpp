/*
 * Builds SQL fragments that filter out blank keys and turn stored date columns into comparable
 * yyyymmdd numbers, with the C++ counterparts that supply the values to compare.
 */
#include "host/store/setwisesql.h"

namespace host {

QString keyNotBlank(const TableStructure& target, const QStringList& sourceColumns) {
  QString filter;
  if (target.keyKind != KeyKind::Unique) return filter;
  for (int i = 0; i < target.keyFieldCount && i < sourceColumns.size(); ++i)
    filter += QStringLiteral(" AND %1 IS NOT NULL").arg(sourceColumns[i]);
  return filter;
}

QString recordDateNumber(const QString& year, const QString& month, const QString& day) {
  const QString y = QStringLiteral("coalesce(%1, 0)").arg(year);
  const QString m = QStringLiteral("coalesce(%1, 0)").arg(month);
  // A blank, zero or negative day counts as the 1st.
  const QString d = QStringLiteral("(CASE WHEN coalesce(%1, 0) > 0 THEN %1 ELSE 1 END)").arg(day);
  const QString fullYear = QStringLiteral("(CASE WHEN %1 < 100 THEN %1 + 1900 ELSE %1 END)").arg(y);
  const QString leap = QStringLiteral("((%1 % 4 = 0 AND %1 % 100 <> 0) OR %1 % 400 = 0)").arg(fullYear);
  const QString lastDay =
      QStringLiteral(
          "(CASE WHEN %1 IN (4, 6, 9, 11) THEN 30 WHEN %1 = 2 THEN (CASE WHEN %2 THEN 29 ELSE 28 END) "
          "ELSE 31 END)")
          .arg(m, leap);
  // Year 99, month 2, day 0 gives 19990201. With no month the day is ignored: 19990101. A 30
  // February gives NULL, as does a year that is blank or above 9999.
  return QStringLiteral(
             "(CASE WHEN %1 <= 0 OR %1 > 9999 THEN NULL WHEN %2 <= 0 THEN %3 * 10000 + 101 "
             "WHEN %2 > 12 OR %4 > %5 THEN NULL ELSE %3 * 10000 + %2 * 100 + %4 END)")
      .arg(y, m, fullYear, d, lastDay);
}

qint64 dateNumber(const QDate& date) { return date.year() * 10000LL + date.month() * 100 + date.day(); }

QString storedYearWithin(const QString& year) {
  const QString stored = QStringLiteral("coalesce(%1, 0)").arg(year);
  return QStringLiteral("((%1 > ? AND %1 < ?) OR (%1 > ? AND %1 < ?))").arg(stored);
}

// The comparisons are strict: 1995 to 1996 binds 1994, 1997, 94, 97, letting stored years 1995,
// 1996, 95 and 96 through.
QVariantList storedYearBounds(const QDate& first, const QDate& last) {
  return {first.year() - 1, last.year() + 1, first.year() - 1901, last.year() - 1899};
}

}  // namespace host
