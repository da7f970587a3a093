#include "host/values/values.h"

#include <cmath>
#include <limits>

#include "host/values/textfold.h"

namespace host {

namespace {

// A text of ASCII digits only (at least one); other digits of Unicode are not years.
bool isDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

// The UTF-16 offset `count` characters on from offset `at`; text.size() when the
// text ends first. A surrogate pair is one step.
qsizetype offsetAfter(const QString& text, qsizetype at, qint64 count) {
  for (; at < text.size() && count > 0; ++at, --count) {
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ++at;
  }
  return at;
}

bool inLongRange(qint64 number) {
  return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
}

}  // namespace

QString numberText(qint64 number) { return QString::number(number); }

qint32 longIntValue(const QVariant& value, bool* ok) {
  auto result = [ok](bool good, qint64 number) -> qint32 {
    if (ok) *ok = good;
    return good ? static_cast<qint32>(number) : 0;
  };
  if (!value.isValid() || value.isNull()) return result(false, 0);
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return result(true, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return result(inLongRange(value.toLongLong()), value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const quint64 number = value.toULongLong();
      return result(number <= static_cast<quint64>(std::numeric_limits<qint32>::max()), static_cast<qint64>(number));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
      // A fractional number is cut toward zero, as a whole-number conversion does.
      const double number = std::trunc(value.toDouble());
      if (!std::isfinite(number) || number < std::numeric_limits<qint32>::min() ||
          number > std::numeric_limits<qint32>::max()) {
        return result(false, 0);
      }
      return result(true, static_cast<qint64>(number));
    }
    default:
      break;
  }
  // Text: a whole number with optional sign and surrounding blanks; "12.0" and "1e3"
  // are not whole-number texts and fail, like letters do.
  const QString text = value.toString().trimmed();
  bool parsed = false;
  const qint64 number = text.toLongLong(&parsed);
  return result(parsed && inLongRange(number), number);
}

int textLength(const QString& text) {
  int count = 0;
  for (qsizetype at = 0; at < text.size(); ++at, ++count) {
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ++at;
  }
  return count;
}

int textPosition(const QString& text, const QString& needle) {
  // An empty needle names nothing to find; it counts as absent.
  if (needle.isEmpty()) return 0;
  const qsizetype at = text.indexOf(needle);
  return at < 0 ? 0 : textLength(text.left(at)) + 1;
}

QString subText(const QString& text, int start, int length) {
  // The window [start, start + length) laid over positions 1..size; what falls outside
  // the text is simply not there.
  if (length <= 0) return {};
  qint64 first = start;
  const qint64 end = first + length;  // one past the last position wanted
  if (first < 1) first = 1;
  if (end <= first) return {};
  const qsizetype from = offsetAfter(text, 0, first - 1);
  const qsizetype to = offsetAfter(text, from, end - first);
  return text.mid(from, to - from);
}

QString fillText(QChar character, int count) {
  if (count <= 0) return {};
  return QString(count, character);
}

bool matchPattern(const QString& text, const QString& pattern) { return matchesPattern(text, pattern); }

bool sameText(const QString& a, const QString& b) { return foldText(a) == foldText(b); }

bool containsText(const QString& text, const QString& value) { return foldText(text).contains(foldText(value)); }

bool dateFromText(const QString& text, QDate* date) {
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 3) return false;
  const QString monthText = parts[0].trimmed();
  const QString dayText = parts[1].trimmed();
  const QString yearText = parts[2].trimmed();
  if (!isDigits(monthText) || !isDigits(dayText) || !isDigits(yearText)) return false;
  if (yearText.size() > 4) return false;
  bool monthOk = false;
  bool dayOk = false;
  const int month = monthText.toInt(&monthOk);
  const int day = dayText.toInt(&dayOk);
  int year = yearText.toInt();
  if (!monthOk || !dayOk || month < 1 || month > 12 || day < 1 || year < 1) return false;
  // One or two digits: a year of the twentieth century, as users type years in a range.
  if (yearText.size() <= 2) year += 1900;
  const QDate result(year, month, day);
  if (!result.isValid()) return false;
  if (date) *date = result;
  return true;
}

int daysInMonth(const QDate& date) { return date.isValid() ? date.daysInMonth() : 0; }

}  // namespace host
