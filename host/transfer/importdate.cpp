#include "host/transfer/importdate.h"

#include <QRegularExpression>

namespace host {

bool readDateText(const QString& text, DateParts* parts, QString* reason) {
  static const QRegularExpression monthDayYear(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d+)$"));
  static const QRegularExpression isoDate(QStringLiteral("^(\\d+)-(\\d{1,2})-(\\d{1,2})$"));
  static const QRegularExpression yearOnly(QStringLiteral("^(\\d+)$"));
  static const QRegularExpression monthYear(QStringLiteral("^(\\d{1,2})/(\\d+)$"));
  const QString date = text.trimmed();
  QString year;
  DateParts read;
  QRegularExpressionMatch match;
  if ((match = monthDayYear.match(date)).hasMatch()) {
    read.month = match.captured(1).toInt();
    read.day = match.captured(2).toInt();
    year = match.captured(3);
  } else if ((match = isoDate.match(date)).hasMatch()) {
    year = match.captured(1);
    read.month = match.captured(2).toInt();
    read.day = match.captured(3).toInt();
  } else if ((match = yearOnly.match(date)).hasMatch()) {
    year = match.captured(1);
  } else if ((match = monthYear.match(date)).hasMatch()) {
    read.month = match.captured(1).toInt();
    year = match.captured(2);
  } else {
    *reason = QStringLiteral("\"%1\" is no date: write m/d/yyyy, yyyy-mm-dd, yyyy or m/yyyy").arg(text);
    return false;
  }
  if (year.size() != 4) {
    *reason = QStringLiteral("\"%1\": write the year with four digits").arg(text);
    return false;
  }
  read.year = year.toInt();
  // A date read from text names a real day: month and day of 0 cannot be written.
  if ((read.month == 0 && date.contains(QLatin1Char('/'))) || (read.day == 0 && date.count(QLatin1Char('/')) == 2) ||
      (date.contains(QLatin1Char('-')) && (read.month == 0 || read.day == 0)) || read.year == 0) {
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
