#include "host/criteria/criterion.h"

#include <vector>

#include "host/criteria/criterionparser.h"
#include "host/values/textfold.h"

namespace host::qbe {

namespace {

// Up to this many literal alternatives become "IN (?, ?, ...)"; more are bound as one
// list (the folder store: a JSON array read through json_each), so a list of 100 000
// IDs is still one short expression with one parameter, and the store builds its
// lookup index once.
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
void translatePattern(const CriterionCondition& condition, const QString& column, FieldType type,
                      const SqlDialect& dialect, SqlCondition* out) {
  const QString text = isNumber(type) ? dialect.numberAsText(column) : column;
  const QStringList texts = patternTexts(condition);
  const QString joined = texts.join(QStringLiteral(".."));
  if (joined.split(QStringLiteral("..")) == texts) {
    out->sql = dialect.matchesPattern(text);
    out->parameters << joined;
    return;
  }
  QStringList escaped;
  for (const QString& piece : texts) escaped << likeEscaped(foldText(piece));
  out->sql = dialect.fold(text) + QStringLiteral(" LIKE ? ESCAPE '\\'");
  out->parameters << escaped.join(QLatin1Char('%'));
}

// Literal alternatives: a plain comparison on numbers, on folded text otherwise
// (the literal is folded here, so only the column's side is folded per row).
bool translateLiterals(const QStringList& literals, const QString& column, FieldType type, const SqlDialect& dialect,
                       SqlCondition* out, Status* error) {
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
  const QString left = isNumber(type) ? column : dialect.fold(column);
  if (values.size() == 1) {
    out->sql = left + QStringLiteral(" = ?");
    out->parameters << values.first();
  } else if (values.size() <= kMaxInlineAlternatives) {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    out->sql = QStringLiteral("%1 IN (%2)").arg(left, marks.join(QStringLiteral(", ")));
    out->parameters << values;
  } else {
    out->sql = dialect.inBoundList(left);
    out->parameters << dialect.boundList(values);
  }
  return true;
}

bool translateCondition(const CriterionCondition& condition, const QString& column, FieldType type,
                        const SqlDialect& dialect, SqlCondition* out, Status* error) {
  if (condition.blank) {
    out->sql = isNumber(type) ? QStringLiteral("%1 IS NULL").arg(column)
                              : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
    return true;
  }
  if (condition.isPattern()) {
    translatePattern(condition, column, type, dialect, out);
    return true;
  }
  return translateLiterals({condition.literal()}, column, type, dialect, out, error);
}

bool isSingleLiteral(const CriterionConjunction& conjunction) {
  return conjunction.size() == 1 && !conjunction.first().blank && !conjunction.first().isPattern();
}

}  // namespace

bool translateCriterion(const QString& text, const QString& columnSql, FieldType type, const SqlDialect& dialect,
                        SqlCondition* out, Status* error) {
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
      if (!translateCondition(condition, columnSql, type, dialect, &part, error)) return false;
      conditions << part.sql;
      result.parameters << part.parameters;
    }
    alternatives << (conditions.size() == 1
                         ? conditions.first()
                         : QLatin1Char('(') + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
  }
  if (!literals.isEmpty()) {
    SqlCondition part;
    if (!translateLiterals(literals, columnSql, type, dialect, &part, error)) return false;
    alternatives.prepend(part.sql);
    result.parameters = part.parameters + result.parameters;
  }
  result.sql = QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  *out = result;
  return true;
}

namespace {

// A stretch of one alternative as typed: [from, to) of the text; a quoted one is
// what stands between its quotes ("" inside still doubled).
struct Span {
  bool quoted = false;
  qsizetype from = 0;
  qsizetype to = 0;
};

// The literal of one alternative read as the parser reads a condition: blanks at the
// edges of the first and the last unquoted stretch do not count, quoted text is
// taken as it stands. False when nothing is left, or the word blank stands alone.
bool appendLiteral(const QString& text, std::vector<Span>& spans, std::vector<QStringView>& views,
                   QStringList* values) {
  views.clear();
  for (const Span& span : spans) views.push_back(QStringView(text).mid(span.from, span.to - span.from));
  size_t first = 0;
  size_t last = spans.size();
  while (first < last && !spans[first].quoted) {
    views[first] = views[first].trimmed();
    if (!views[first].isEmpty()) break;
    ++first;
  }
  while (last > first && !spans[last - 1].quoted) {
    views[last - 1] = views[last - 1].trimmed();
    if (!views[last - 1].isEmpty()) break;
    --last;
  }
  if (first == last) return false;
  if (last - first == 1 && !spans[first].quoted) {
    if (views[first].compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0) return false;
    values->append(views[first].toString());
    return true;
  }
  QString value;
  for (size_t i = first; i < last; ++i) {
    if (!spans[i].quoted) {
      value += views[i];
      continue;
    }
    for (qsizetype c = 0; c < views[i].size(); ++c) {
      value += views[i][c];
      if (views[i][c] == QLatin1Char('"')) ++c;  // "" inside quotes is one quote
    }
  }
  if (value.isEmpty()) return false;  // only "": a blank field
  values->append(value);
  return true;
}

}  // namespace

bool literalAlternatives(const QString& text, QStringList* values) {
  // One pass over the text, reading it as parseCriterion does but stopping at the
  // first sign of anything other than a literal: ", ", or ".." outside quotes.
  QStringList result;
  std::vector<Span> spans;
  std::vector<QStringView> views;
  bool inQuote = false;
  bool afterDot = false;  // the last character was an unquoted dot of this stretch
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuote) {
      if (c != QLatin1Char('"')) continue;
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
        ++i;
        continue;
      }
      inQuote = false;
      spans.back().to = i;
    } else if (c == QLatin1Char('"')) {
      inQuote = true;
      afterDot = false;
      spans.push_back({true, i + 1, i + 1});
    } else if (c == QLatin1Char(',') && i + 1 < text.size() && text[i + 1] == QLatin1Char(' ')) {
      return false;
    } else if (isOrSeparator(text, i)) {
      if (!appendLiteral(text, spans, views, &result)) return false;
      spans.clear();
      afterDot = false;
      i += 2;  // the blank after OR is read again, as the parser does
    } else {
      const bool dot = c == QLatin1Char('.');
      if (dot && afterDot) return false;  // ".." : a pattern
      afterDot = dot;
      if (spans.empty() || spans.back().quoted) {
        spans.push_back({false, i, i + 1});
      } else {
        spans.back().to = i + 1;
      }
    }
  }
  if (inQuote || !appendLiteral(text, spans, views, &result)) return false;
  *values = std::move(result);
  return true;
}

namespace {

// Words that the query language reads at the start of a table image's cell or of a
// criterion: the marks ("Check" and its kin) and the words of a condition. A value
// that starts with one is quoted, so it can never be taken for it, also where the
// language grows.
bool startsWithReservedWord(const QString& value) {
  static const QLatin1String kWords[] = {
      QLatin1String("check"), QLatin1String("checkplus"), QLatin1String("checkdescending"), QLatin1String("blank"),
      QLatin1String("not"),   QLatin1String("like"),      QLatin1String("today"),
  };
  qsizetype end = 0;
  while (end < value.size() && value[end].isLetter()) ++end;
  const QStringView word = QStringView(value).left(end);
  for (const QLatin1String& reserved : kWords) {
    if (word.compare(reserved, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Characters that the criterion syntax reads wherever they stand.
bool holdsCriterionSyntax(const QString& value) {
  if (value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('|')) || value.contains(QStringLiteral(", ")) ||
      value.contains(QStringLiteral(".."))) {
    return true;
  }
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (isOrSeparator(value, i)) return true;
  }
  return false;
}

// What a value alone in a criterion or a cell needs beyond that.
bool needsQuotesAlone(const QString& value) {
  if (value.isEmpty()) return true;  // "" is a blank value; nothing at all is no condition
  // Blanks at the edges of an unquoted condition do not count.
  if (value.front().isSpace() || value.back().isSpace()) return true;
  // A mark or an operator at the start: "_x" is an example element, "!", "<", "="
  // and the like are the language's, and a leading "." would join a ".." before it.
  return !value.front().isLetterOrNumber() || startsWithReservedWord(value) || holdsCriterionSyntax(value);
}

QString quoted(const QString& value) {
  QString inner = value;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace

QString quoteLiteral(const QString& value) { return needsQuotesAlone(value) ? quoted(value) : value; }

QString containsLiteral(const QString& value) {
  // Inside ".." blanks at the edges count, a mark is not at the start of the cell,
  // and a dot next to ".." reads as part of the value (criterionparser.h).
  return QStringLiteral("..") + (holdsCriterionSyntax(value) ? quoted(value) : value) + QStringLiteral("..");
}

}  // namespace host::qbe
