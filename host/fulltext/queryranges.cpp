#include "host/fulltext/internal/queryranges.h"

#include <QDate>
#include <QRegularExpression>

#include "host/fulltext/query.h"

namespace host::fulltext {

namespace {

// The way a range is written: one value, a..b, or a comparison and one value.
struct RangeShape {
  enum Kind { Single, Between, AtLeast, Above, AtMost, Below } kind = Single;
  QString low, high;  // Between: either may be empty (an open end); else low alone
  int lowOffset = 0, highOffset = 0;
};

RangeShape rangeShape(const QString& value) {
  RangeShape shape;
  static const struct {
    const char* sign;
    RangeShape::Kind kind;
  } comparisons[] = {
      {">=", RangeShape::AtLeast}, {"<=", RangeShape::AtMost}, {">", RangeShape::Above}, {"<", RangeShape::Below}};
  for (const auto& comparison : comparisons) {
    const QString sign = QString::fromLatin1(comparison.sign);
    if (value.startsWith(sign)) {
      shape.kind = comparison.kind;
      shape.low = value.mid(sign.size());
      shape.lowOffset = static_cast<int>(sign.size());
      return shape;
    }
  }
  const qsizetype dots = value.indexOf(QLatin1String(".."));
  if (dots < 0) {
    shape.low = value;
    return shape;
  }
  shape.kind = RangeShape::Between;
  shape.low = value.left(dots);
  shape.high = value.mid(dots + 2);
  shape.highOffset = static_cast<int>(dots + 2);
  return shape;
}

qint64 dayNumber(const QDate& date) { return date.year() * 10000LL + date.month() * 100 + date.day(); }

// The first and last day a date names; false with *problem when it names none.
bool dateSpan(const QString& text, int offset, QDate* first, QDate* last, RangeProblem* problem) {
  static const QRegularExpression form(QStringLiteral("^(?:(\\d{1,2})/)?(?:(\\d{1,2})/)?(\\d{1,4})$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) {
    *problem = {QStringLiteral("A date is a year, month/year or month/day/year (1985, 3/1990, 3/15/1990)"), offset};
    return false;
  }
  // With two parts the first is the month; with three, month and day.
  const bool hasDay = match.hasCaptured(2);
  const QString yearText = match.captured(3);
  int year = yearText.toInt();
  if (yearText.size() <= 2) year += 1900;  // 1..99 as the search form reads years
  const int month = match.hasCaptured(1) ? match.captured(1).toInt() : 0;
  const int day = hasDay ? match.captured(2).toInt() : 0;
  const QDate firstOfMonth(year, month == 0 ? 1 : month, 1);
  const bool exists = yearText.toInt() > 0 && (!match.hasCaptured(1) || (month >= 1 && month <= 12)) &&
                      (!hasDay || (day >= 1 && day <= firstOfMonth.daysInMonth()));
  if (!exists) {
    *problem = {QStringLiteral("There is no date %1").arg(text), offset};
    return false;
  }
  if (hasDay) {
    *first = *last = QDate(year, month, day);
  } else if (month > 0) {
    *first = firstOfMonth;
    *last = QDate(year, month, firstOfMonth.daysInMonth());
  } else {
    *first = QDate(year, 1, 1);
    *last = QDate(year, 12, 31);
  }
  return true;
}

bool idValue(const QString& text, int offset, qint64* id, RangeProblem* problem) {
  static const QRegularExpression form(QStringLiteral("^\\d{1,18}$"));
  if (!form.match(text).hasMatch()) {
    *problem = {QStringLiteral("An ID is a whole number (42, 100..250, >=100)"), offset};
    return false;
  }
  *id = text.toLongLong();
  return true;
}

// Reads one side of a range into its first and last value.
using SideReader = bool (*)(const QString& text, int offset, qint64* first, qint64* last, RangeProblem* problem);

// The value after or before another (by a day, by one), for > and <.
using Neighbour = qint64 (*)(qint64 value, int step);

bool readRange(const QString& value, SideReader read, Neighbour next, qint64 open, qint64 close, qint64* first,
               qint64* last, RangeProblem* problem) {
  const RangeShape shape = rangeShape(value);
  qint64 lowFirst = open, lowLast = close, highFirst = open, highLast = close;
  if (shape.kind != RangeShape::Between || !shape.low.isEmpty()) {
    if (!read(shape.low, shape.lowOffset, &lowFirst, &lowLast, problem)) return false;
  }
  if (shape.kind == RangeShape::Between) {
    if (shape.low.isEmpty() && shape.high.isEmpty()) {
      *problem = {QStringLiteral("A range needs a value on at least one side of .."), 0};
      return false;
    }
    if (!shape.high.isEmpty() && !read(shape.high, shape.highOffset, &highFirst, &highLast, problem)) return false;
  }
  switch (shape.kind) {
    case RangeShape::Single:
      *first = lowFirst, *last = lowLast;
      break;
    case RangeShape::Between:
      *first = lowFirst, *last = highLast;
      break;
    case RangeShape::AtLeast:
      *first = lowFirst, *last = close;
      break;
    case RangeShape::Above:
      *first = next(lowLast, 1), *last = close;
      break;
    case RangeShape::AtMost:
      *first = open, *last = lowLast;
      break;
    case RangeShape::Below:
      *first = open, *last = next(lowFirst, -1);
      break;
  }
  if (*first > *last) {
    *problem = {QStringLiteral("The range %1 ends before it starts").arg(value), 0};
    return false;
  }
  return true;
}

bool dateSide(const QString& text, int offset, qint64* first, qint64* last, RangeProblem* problem) {
  QDate firstDay, lastDay;
  if (!dateSpan(text, offset, &firstDay, &lastDay, problem)) return false;
  *first = dayNumber(firstDay);
  *last = dayNumber(lastDay);
  return true;
}

qint64 nextDay(qint64 day, int step) {
  const QDate date(static_cast<int>(day / 10000), static_cast<int>(day / 100 % 100), static_cast<int>(day % 100));
  return dayNumber(date.addDays(step));
}

bool idSide(const QString& text, int offset, qint64* first, qint64* last, RangeProblem* problem) {
  if (!idValue(text, offset, first, problem)) return false;
  *last = *first;
  return true;
}

qint64 nextId(qint64 id, int step) { return id + step; }

}  // namespace

bool parseDateRange(const QString& value, qint64* first, qint64* last, RangeProblem* problem) {
  return readRange(value, dateSide, nextDay, kFirstDate, kLastDate, first, last, problem);
}

bool parseIdRange(const QString& value, qint64* first, qint64* last, RangeProblem* problem) {
  return readRange(value, idSide, nextId, kFirstId, kLastId, first, last, problem);
}

}  // namespace host::fulltext
