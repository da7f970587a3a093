#include "search/daterange.h"

#include "host/messages/messages.h"
#include "host/values/documentdate.h"
#include "host/values/values.h"
#include "search/stepfailure.h"
#include "search/tablework.h"

namespace search {

namespace {

// One date field as the step reads it.
struct DatePart {
  QVariant entered;     // the field's value, for the message
  bool given = false;   // not blank and not 0
  bool number = false;  // a whole number (false for a letter)
  qint64 value = 0;

  QString text() const { return host::numberText(value); }  // no leading zeros
  bool within(qint64 low, qint64 high) const { return number && value >= low && value <= high; }
};

DatePart readPart(SearchContext& context, const QString& objectName) {
  DatePart part;
  part.entered = context.criterionValue(objectName);
  if (isBlank(part.entered)) return part;
  bool ok = false;
  part.value = host::longIntValue(part.entered, &ok);
  part.number = ok;
  part.given = !ok || part.value != 0;
  return part;
}

// 1..99 stand for 1901..1999 (the conversion reads them so); four digits as typed.
bool validYear(const DatePart& year) { return year.within(1, 99) || year.within(1000, 9999); }

QString shownPart(const QVariant& value) {
  const QString text = isBlank(value) ? QString() : value.toString().trimmed();
  return host::fillText(QLatin1Char('0'), 2 - host::textLength(text)) + text;
}

// The three fields of one side of the range.
struct DateSide {
  DatePart month, day, year;
  QString side;  // "Start Date : " or "End Date : "

  void report(const QString& title) const {
    host::msgInfo(title, invalidDateText(side, month.entered, day.entered, year.entered));
  }
};

DateSide readSide(SearchContext& context, const QString& prefix, const QString& side) {
  return {readPart(context, prefix + QStringLiteral("Month")), readPart(context, prefix + QStringLiteral("Day")),
          readPart(context, prefix + QStringLiteral("Year")), side};
}

// Converts vars.dateText; false when it names no date (then the side is invalid).
bool convert(SearchVars& vars, QDate* date) { return host::dateFromText(vars.dateText, date); }

// The day names a day of the month of firstOfMonth, by the one rule of a document's date.
bool dayExists(const QDate& firstOfMonth, const DatePart& day) {
  return day.within(1, 31) &&
         host::checkDateParts({firstOfMonth.month(), int(day.value), firstOfMonth.year()}).isEmpty();
}

// Start of the range (its year is given). False when a part is invalid.
bool readStart(SearchVars& vars, const DateSide& start) {
  const QString year = start.year.text();
  if (!validYear(start.year)) return false;
  if (!start.month.given) {
    vars.dateText = QStringLiteral("1/1/") + year;
    return convert(vars, &vars.startDate);
  }
  if (!start.month.within(1, 12)) return false;
  vars.dateText = start.month.text() + QLatin1Char('/');
  if (!start.day.given) {
    vars.dateText += QStringLiteral("1/") + year;
    return convert(vars, &vars.startDate);
  }
  QDate firstOfMonth;
  if (!host::dateFromText(vars.dateText + QStringLiteral("1/") + year, &firstOfMonth)) return false;
  if (!dayExists(firstOfMonth, start.day)) return false;
  vars.dateText += start.day.text() + QLatin1Char('/') + year;
  return convert(vars, &vars.startDate);
}

// End of the range (its year is given and valid). False when a part is invalid.
bool readEnd(SearchVars& vars, const DateSide& end) {
  const QString year = end.year.text();
  if (!end.month.given) {
    vars.dateText = QStringLiteral("12/31/") + year;
    return convert(vars, &vars.endDate);
  }
  if (!end.month.within(1, 12)) return false;
  vars.dateText = end.month.text() + QLatin1Char('/');
  if (!host::dateFromText(vars.dateText + QStringLiteral("1/") + year, &vars.endDate)) return false;
  const int lastDay = host::daysInMonth(vars.endDate);
  if (!end.day.given) {
    vars.dateText += host::numberText(lastDay) + QLatin1Char('/') + year;
    return convert(vars, &vars.endDate);
  }
  if (!dayExists(vars.endDate, end.day)) return false;
  vars.dateText += end.day.text() + QLatin1Char('/') + year;
  return convert(vars, &vars.endDate);
}

// Says on the status line that the end date was not used, or clears what it said.
void noteEndDateUnused(SearchVars& vars, bool unused) {
  if (unused == vars.endUnused) return;
  vars.endUnused = unused;
  host::message(unused ? QStringLiteral("The end date was not used without a start date: give a start year too")
                       : QString());
}

// Sets dateStop/noDates and the range; shows the one box of an invalid part.
void readRange(SearchVars& vars, SearchContext& context) {
  const DateSide start = readSide(context, QStringLiteral("Start"), QStringLiteral("Start Date : "));
  if (!start.year.given) {
    vars.dateStop = true;
    vars.noDates = true;
    // The range needs its start; an end date alone is left out, and the user is told.
    const DateSide end = readSide(context, QStringLiteral("End"), QStringLiteral("End Date : "));
    noteEndDateUnused(vars, end.month.given || end.day.given || end.year.given);
    return;
  }
  noteEndDateUnused(vars, false);
  if (!readStart(vars, start)) {
    start.report(QStringLiteral("ERROR"));
    vars.dateStop = true;
    return;
  }
  const DateSide end = readSide(context, QStringLiteral("End"), QStringLiteral("End Date : "));
  if (!end.year.given) {
    vars.endDate = vars.startDate;
    return;
  }
  if (!validYear(end.year)) {
    end.report(QStringLiteral("INFO"));
    vars.dateStop = true;
    return;
  }
  if (!readEnd(vars, end)) {
    end.report(QStringLiteral("ERROR"));
    vars.dateStop = true;
  }
}

}  // namespace

QString invalidDateText(const QString& side, const QVariant& month, const QVariant& day, const QVariant& year) {
  return side + shownPart(month) + QLatin1Char('/') + shownPart(day) + QLatin1Char('/') + shownPart(year) +
         QStringLiteral("\nIs INVALID!");
}

void runDatesStep(SearchVars& vars, SearchContext& context) {
  context.showWaitMessage(QStringLiteral("Checking Date Range"));
  StepFailure failure;
  if (!tableWork().empty(kCandidateTable, &failure)) return failStep(vars, failure);
  vars.dateStop = false;
  vars.noDates = false;
  readRange(vars, context);

  qint64 inRange = 0;
  if (!vars.dateStop && !tableWork().copyDatedDocuments(vars.startDate, vars.endDate, &inRange, &failure))
    return failStep(vars, failure);

  if (vars.dateStop && vars.noDates)
    vars.searchStep = step::DocumentType;  // no range: every document is a candidate
  else if (vars.dateStop)
    vars.searchStep = step::Done;  // an invalid date, reported above
  else
    // A valid range that takes in no document finds nothing; searching the whole
    // catalogue instead would ignore the range the user gave.
    vars.searchStep = inRange > 0 ? step::DocumentType : step::Done;
}

}  // namespace search
