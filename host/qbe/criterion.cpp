#include "host/qbe/criterion.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "host/qbe/criterionparser.h"
#include "host/tables/database.h"

namespace host::qbe {

namespace {

// Up to this many literal alternatives become "IN (?, ?, ...)"; more are bound as one
// JSON array and read through json_each, so a list of 100 000 IDs is still one short
// expression with one parameter, and SQLite builds its lookup index once.
constexpr qsizetype kMaxInlineAlternatives = 64;

bool isNumber(FieldType type) { return type != FieldType::Alpha; }

bool numberLiteral(const QString& text, FieldType type, QVariant* out, Status* error) {
  bool ok = false;
  const qint64 number = text.trimmed().toLongLong(&ok);
  const QString typeName = fieldTypeName(type);
  if (!ok) {
    if (error) {
      *error = {StatusCode::InvalidValue,
                QStringLiteral("\"%1\" is not a whole number, and the field is %2").arg(text, typeName)};
    }
    return false;
  }
  const qint64 low = type == FieldType::Short ? -32768 : -2147483648LL;
  const qint64 high = type == FieldType::Short ? 32767 : 2147483647LL;
  if (number < low || number > high) {
    if (error) {
      *error = {
          StatusCode::InvalidValue,
          QStringLiteral("%1 is out of range for a %2 field (%3 to %4)").arg(text).arg(typeName).arg(low).arg(high)};
    }
    return false;
  }
  *out = QVariant::fromValue<qint64>(number);
  return true;
}

// The texts between the ".." of a pattern: "..a..b" gives "", "a", "b".
QStringList patternTexts(const CriterionCondition& condition) {
  QStringList texts{QString()};
  for (const CriterionPiece& piece : condition.pieces) {
    if (piece.any) {
      texts << QString();
    } else {
      texts.last() += piece.text;
    }
  }
  return texts;
}

QString likeEscaped(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
    escaped += c;
  }
  return escaped;
}

// A pattern condition. quennet_match takes the pattern in its own ".." syntax; when a
// literal part holds dots that would read as ".." there (a quoted "a..b", or a text
// ending in a dot before ".."), the pattern goes through LIKE on the folded text.
void translatePattern(const CriterionCondition& condition, const QString& column, FieldType type, SqlCondition* out) {
  const QString text = isNumber(type) ? QStringLiteral("CAST(%1 AS TEXT)").arg(column) : column;
  const QStringList texts = patternTexts(condition);
  const QString joined = texts.join(QStringLiteral(".."));
  if (joined.split(QStringLiteral("..")) == texts) {
    out->sql = QStringLiteral("quennet_match(%1, ?)").arg(text);
    out->parameters << joined;
    return;
  }
  QStringList escaped;
  for (const QString& piece : texts) escaped << likeEscaped(foldText(piece));
  out->sql = QStringLiteral("quennet_fold(%1) LIKE ? ESCAPE '\\'").arg(text);
  out->parameters << escaped.join(QLatin1Char('%'));
}

// Literal alternatives: a plain comparison on numbers, on folded text otherwise
// (the literal is folded here, so only the column's side is folded per row).
bool translateLiterals(const QStringList& literals, const QString& column, FieldType type, SqlCondition* out,
                       Status* error) {
  QVariantList values;
  for (const QString& literal : literals) {
    QVariant value;
    if (isNumber(type)) {
      if (!numberLiteral(literal, type, &value, error)) return false;
    } else {
      value = foldText(literal);
    }
    values << value;
  }
  const QString left = isNumber(type) ? column : QStringLiteral("quennet_fold(%1)").arg(column);
  if (values.size() == 1) {
    out->sql = left + QStringLiteral(" = ?");
    out->parameters << values.first();
  } else if (values.size() <= kMaxInlineAlternatives) {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    out->sql = QStringLiteral("%1 IN (%2)").arg(left, marks.join(QStringLiteral(", ")));
    out->parameters << values;
  } else {
    out->sql = QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(left);
    out->parameters << QString::fromUtf8(
        QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Compact));
  }
  return true;
}

bool translateCondition(const CriterionCondition& condition, const QString& column, FieldType type, SqlCondition* out,
                        Status* error) {
  if (condition.blank) {
    out->sql = isNumber(type) ? QStringLiteral("%1 IS NULL").arg(column)
                              : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
    return true;
  }
  if (condition.isPattern()) {
    translatePattern(condition, column, type, out);
    return true;
  }
  return translateLiterals({condition.literal()}, column, type, out, error);
}

bool isSingleLiteral(const CriterionConjunction& conjunction) {
  return conjunction.size() == 1 && !conjunction.first().blank && !conjunction.first().isPattern();
}

}  // namespace

bool translateCriterion(const QString& text, const QString& columnSql, FieldType type, SqlCondition* out,
                        Status* error) {
  ParsedCriterion parsed;
  if (!parseCriterion(text, &parsed, error)) return false;
  SqlCondition result;
  if (parsed.alternatives.isEmpty()) {
    *out = result;
    return true;
  }

  // Literal alternatives are gathered into one comparison; the rest are ORed to it.
  QStringList literals;
  QStringList alternatives;
  for (const CriterionConjunction& conjunction : parsed.alternatives) {
    if (isSingleLiteral(conjunction)) {
      literals << conjunction.first().literal();
      continue;
    }
    QStringList conditions;
    for (const CriterionCondition& condition : conjunction) {
      SqlCondition part;
      if (!translateCondition(condition, columnSql, type, &part, error)) return false;
      conditions << part.sql;
      result.parameters << part.parameters;
    }
    alternatives << (conditions.size() == 1
                         ? conditions.first()
                         : QLatin1Char('(') + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
  }
  if (!literals.isEmpty()) {
    SqlCondition part;
    if (!translateLiterals(literals, columnSql, type, &part, error)) return false;
    alternatives.prepend(part.sql);
    result.parameters = part.parameters + result.parameters;
  }
  result.sql = QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  *out = result;
  return true;
}

bool literalAlternatives(const QString& text, QStringList* values) {
  ParsedCriterion parsed;
  if (!parseCriterion(text, &parsed, nullptr) || parsed.alternatives.isEmpty()) return false;
  QStringList result;
  for (const CriterionConjunction& conjunction : parsed.alternatives) {
    if (!isSingleLiteral(conjunction)) return false;
    result << conjunction.first().literal();
  }
  *values = result;
  return true;
}

QString quoteLiteral(const QString& value) {
  bool special = value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('|')) ||
                 value.contains(QStringLiteral(", ")) || value.contains(QStringLiteral(".."));
  for (qsizetype i = 0; !special && i < value.size(); ++i) special = isOrSeparator(value, i);
  if (!special) return value;
  QString inner = value;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace host::qbe
