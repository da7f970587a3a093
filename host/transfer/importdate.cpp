#include "host/transfer/importdate.h"

#include <QRegularExpression>

namespace host {

namespace {

// 1 to 12 for an English month name or its first three letters ("Mar", "march",
// "Sept"), 0 for anything else.
int monthOfName(const QString& name) {
  static const QStringList months = {QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
                                     QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
                                     QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
                                     QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
  QString folded = name.toLower();
  if (folded.endsWith(QLatin1Char('.'))) folded.chop(1);
  if (folded.size() < 3) return 0;
  if (folded == QLatin1String("sept")) return 9;
  for (int i = 0; i < months.size(); ++i) {
    if (months[i] == folded || (folded.size() == 3 && months[i].startsWith(folded))) return i + 1;
  }
  return 0;
}

// A year as written: four digits as they stand, one or two of the twentieth century.
bool readYear(const QString& text, int* year) {
  if (text.size() == 4) {
    *year = text.toInt();
    return true;
  }
  if (text.size() <= 2) {
    *year = 1900 + text.toInt();
    return true;
  }
  return false;
}

}  // namespace

bool readDateText(const QString& text, DateParts* parts, QString* reason, DateOrder order,
                  const DateOrderWords& words) {
  static const QRegularExpression slashDate(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d+)$"));
  static const QRegularExpression isoDate(QStringLiteral("^(\\d+)-(\\d{1,2})-(\\d{1,2})$"));
  static const QRegularExpression yearOnly(QStringLiteral("^(\\d+)$"));
  static const QRegularExpression monthYear(QStringLiteral("^(\\d{1,2})/(\\d+)$"));
  static const QRegularExpression nameDayYear(QStringLiteral("^([A-Za-z]+\\.?)\\s+(\\d{1,2}),?\\s+(\\d+)$"));
  static const QRegularExpression dayNameYear(QStringLiteral("^(\\d{1,2})\\.?\\s+([A-Za-z]+\\.?),?\\s+(\\d+)$"));
  static const QRegularExpression nameYear(QStringLiteral("^([A-Za-z]+\\.?),?\\s+(\\d+)$"));
  const QString date = text.trimmed().replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
  QString year;
  DateParts read;
  bool named = false;
  QString monthName;
  QRegularExpressionMatch match;
  if ((match = slashDate.match(date)).hasMatch()) {
    const int first = match.captured(1).toInt();
    const int second = match.captured(2).toInt();
    read.month = order == DateOrder::MonthDay ? first : second;
    read.day = order == DateOrder::MonthDay ? second : first;
    year = match.captured(3);
    // Never guessed: a month past 12 that the other order would read as a day.
    if (read.month > 12 && read.day >= 1 && read.day <= 12) {
      *reason = order == DateOrder::MonthDay
                    ? QStringLiteral(
                          "\"%1\" has no month %2 read as month/day/year; if the file writes the day "
                          "first, choose %3")
                          .arg(text)
                          .arg(read.month)
                          .arg(words.dayFirst)
                    : QStringLiteral(
                          "\"%1\" has no month %2 read as day/month/year; if the file writes the month "
                          "first, choose %3")
                          .arg(text)
                          .arg(read.month)
                          .arg(words.monthFirst);
      return false;
    }
  } else if ((match = isoDate.match(date)).hasMatch()) {
    year = match.captured(1);
    read.month = match.captured(2).toInt();
    read.day = match.captured(3).toInt();
    if (year.size() != 4) {
      *reason = QStringLiteral("\"%1\": write the year with four digits").arg(text);
      return false;
    }
  } else if ((match = yearOnly.match(date)).hasMatch()) {
    year = match.captured(1);
    if (year.size() != 4) {
      *reason = QStringLiteral("\"%1\": write the year with four digits").arg(text);
      return false;
    }
  } else if ((match = monthYear.match(date)).hasMatch()) {
    read.month = match.captured(1).toInt();
    year = match.captured(2);
  } else if ((match = nameDayYear.match(date)).hasMatch()) {
    named = true;
    monthName = match.captured(1);
    read.day = match.captured(2).toInt();
    year = match.captured(3);
  } else if ((match = dayNameYear.match(date)).hasMatch()) {
    named = true;
    read.day = match.captured(1).toInt();
    monthName = match.captured(2);
    year = match.captured(3);
  } else if ((match = nameYear.match(date)).hasMatch()) {
    named = true;
    monthName = match.captured(1);
    year = match.captured(2);
  } else {
    *reason = QStringLiteral(
                  "\"%1\" is no date: write m/d/yyyy, yyyy-mm-dd, yyyy, m/yyyy or the month's name (\"March 15, "
                  "1998\")")
                  .arg(text);
    return false;
  }
  if (named) {
    read.month = monthOfName(monthName);
    if (read.month == 0) {
      *reason = QStringLiteral("\"%1\" is no date: \"%2\" is no month's name in English").arg(text, monthName);
      return false;
    }
  }
  if (!readYear(year, &read.year)) {
    *reason = QStringLiteral("\"%1\": write the year with four digits").arg(text);
    return false;
  }
  // A date read from text names a real day: month and day of 0 cannot be written.
  const bool hasMonth = named || date.contains(QLatin1Char('/')) || date.contains(QLatin1Char('-'));
  const bool hasDay = (named && read.day != 0) || date.count(QLatin1Char('/')) == 2 || date.contains(QLatin1Char('-'));
  if ((hasMonth && read.month == 0) || (hasDay && read.day == 0) ||
      (named && !nameYear.match(date).hasMatch() && read.day == 0) || read.year == 0) {
    *reason = QStringLiteral("\"%1\" is no date: a month, day or year of 0").arg(text);
    return false;
  }
  *reason = checkDateParts(read);
  if (!reason->isEmpty()) {
    *reason = QStringLiteral("\"%1\": %2").arg(text, *reason);
    return false;
  }
  *parts = read;
  return true;
}

}  // namespace host
