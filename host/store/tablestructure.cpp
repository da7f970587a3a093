#include "host/store/tablestructure.h"

#include "host/values/entrytext.h"
#include "host/values/values.h"

namespace host {

// When two names differ only in case, the first field wins.
int TableStructure::fieldIndex(const QString& name) const {
  for (int i = 0; i < fields.size(); ++i) {
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

TableStructure answerStructure(const TableStructure& answer, const TableStructure& replaced) {
  if (replaced.fields.size() != answer.fields.size()) return answer;
  for (int i = 0; i < answer.fields.size(); ++i) {
    const FieldDef& a = answer.fields[i];
    const FieldDef& r = replaced.fields[i];
    if (a.name.compare(r.name, Qt::CaseInsensitive) != 0 || a.type != r.type || a.size != r.size) return answer;
  }
  TableStructure kept = answer;
  kept.keyKind = replaced.keyKind;
  kept.keyFieldCount = replaced.keyFieldCount;
  return kept;
}

namespace {

// Text of spaces only is not blank: it counts as characters in an Alpha field and is refused in a
// number field.
bool isBlank(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return true;
  if (value.metaType().id() == QMetaType::QString) return value.toString().isEmpty();
  return false;
}

// Reads a whole number from a number or from text such as " 42"; false on "4x2".
bool wholeNumber(const QVariant& value, qint64* out) {
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      *out = value.toLongLong();
      return true;
    case QMetaType::Double: {
      const double d = value.toDouble();
      // The round trip through qint64 drops any fraction, so 42.0 passes as 42 while 42.5 differs
      // and is refused.
      if (d != static_cast<double>(static_cast<qint64>(d))) return false;
      *out = static_cast<qint64>(d);
      return true;
    }
    // Every other type is read through its text, so "42.0" fails here although the double 42.0
    // passes, and a bool fails as "true".
    default: {
      bool ok = false;
      *out = value.toString().trimmed().toLongLong(&ok);
      return ok;
    }
  }
}

}  // namespace

Status TableStructure::checkValue(int index, const QVariant& value) const {
  if (index < 0 || index >= fields.size()) {
    return {StatusCode::NotFound, QStringLiteral("No field number %1").arg(index + 1)};
  }
  if (isBlank(value)) return Status::ok();
  const FieldDef& field = fields[index];
  switch (field.type) {
    case FieldType::Alpha: {
      // The server's text cannot hold NUL; a folder keeps to the same rule, so that
      // no value is cut on one store and kept on the other.
      if (const QString refused = textEntryRefusal(field.name, value.toString(), false); !refused.isEmpty())
        return {StatusCode::InvalidValue, refused};
      // Characters are code points: an emoji is one, as the user counts it.
      const int length = textLength(value.toString());
      if (length > field.size) {
        return {StatusCode::InvalidValue,
                QStringLiteral("%1: %2 characters, at most %3 fit").arg(field.name).arg(length).arg(field.size)};
      }
      return Status::ok();
    }
    case FieldType::Short:
    case FieldType::LongInteger: {
      qint64 number = 0;
      if (!wholeNumber(value, &number)) {
        return {StatusCode::InvalidValue,
                QStringLiteral("%1: \"%2\" is not a whole number").arg(field.name, value.toString())};
      }
      const qint64 low = field.type == FieldType::Short ? -32768 : -2147483648LL;
      const qint64 high = field.type == FieldType::Short ? 32767 : 2147483647LL;
      if (number < low || number > high) {
        return {StatusCode::InvalidValue,
                QStringLiteral("%1: %2 is out of range (%3 to %4)").arg(field.name).arg(number).arg(low).arg(high)};
      }
      return Status::ok();
    }
  }
  return Status::ok();
}

QVariant TableStructure::storedValue(int index, const QVariant& value) const {
  if (isBlank(value)) return QVariant();
  if (fields[index].type == FieldType::Alpha) return value.toString();
  qint64 number = 0;
  // The result is ignored because checkValue has already accepted the value. Without that check,
  // "4x2" would be stored as 0.
  wholeNumber(value, &number);
  return QVariant::fromValue<qint64>(number);
}

QString fieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Alpha:
      return QStringLiteral("Alpha");
    case FieldType::Short:
      return QStringLiteral("Short");
    case FieldType::LongInteger:
      return QStringLiteral("Long Integer");
  }
  return {};
}

QString fieldTypeCode(FieldType type) {
  switch (type) {
    case FieldType::Alpha:
      return QStringLiteral("A");
    case FieldType::Short:
      return QStringLiteral("S");
    case FieldType::LongInteger:
      return QStringLiteral("I");
  }
  // Matches fieldTypeFromCode, which reads any unknown code as Alpha.
  return QStringLiteral("A");
}

// Codes are compared with case, so "s" reads as Alpha, not Short.
FieldType fieldTypeFromCode(const QString& code) {
  return code == QLatin1String("S")   ? FieldType::Short
         : code == QLatin1String("I") ? FieldType::LongInteger
                                      : FieldType::Alpha;
}

QString keyKindCode(KeyKind kind) {
  switch (kind) {
    case KeyKind::None:
      return QStringLiteral("none");
    case KeyKind::Unique:
      return QStringLiteral("unique");
    case KeyKind::Index:
      return QStringLiteral("index");
  }
  return QStringLiteral("none");
}

// Also case-sensitive: "Unique" reads as None, which leaves the table without a key.
KeyKind keyKindFromCode(const QString& code) {
  return code == QLatin1String("unique")  ? KeyKind::Unique
         : code == QLatin1String("index") ? KeyKind::Index
                                          : KeyKind::None;
}

}  // namespace host
