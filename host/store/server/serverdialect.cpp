/*
 * Writes pieces of SQL as text and runs nothing itself. Names are quoted here, while values stay
 * out of the text as "?" marks that the caller binds. A finished statement goes through
 * numberedParameters, which gives those marks the numbered form PostgreSQL expects.
 */
#include "host/store/server/serverdialect.h"

namespace host::server {

namespace {

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString quoted(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// One element of an array literal: double-quoted, with \ and " escaped.
QString arrayElement(const QVariant& value) {
  // NULL goes in unquoted; in quotes it would be the four-letter text.
  if (value.isNull()) return QStringLiteral("NULL");
  QString text = value.toString();
  // Backslashes are doubled first; the other way round, those just added before quotes would be
  // doubled too.
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

ServerDialect::ServerDialect(QString functionsSchema) : functions_(quoted(functionsSchema)) {}

QString ServerDialect::quoteIdentifier(const QString& name) const { return quoted(name); }

QString ServerDialect::function(const QString& name) const { return functions_ + QLatin1Char('.') + name; }

QString ServerDialect::fold(const QString& expression) const {
  return QStringLiteral("%1(%2)").arg(function(QStringLiteral("quennet_fold")), expression);
}

QString ServerDialect::matchesPattern(const QString& expression) const {
  return QStringLiteral("%1(%2, ?)").arg(function(QStringLiteral("quennet_match")), expression);
}

QString ServerDialect::contains(const QString& expression) const {
  return QStringLiteral("%1(%2, ?)").arg(function(QStringLiteral("quennet_contains")), expression);
}

QString ServerDialect::numberAsText(const QString& expression) const {
  return QStringLiteral("CAST(%1 AS text)").arg(expression);
}

QString ServerDialect::inBoundList(const QString& expression) const {
  return QStringLiteral("%1 = ANY(?)").arg(expression);
}

// An empty list gives {}, which = ANY matches with no row.
QVariant ServerDialect::boundList(const QVariantList& values) const {
  QStringList elements;
  elements.reserve(values.size());
  for (const QVariant& value : values) elements << arrayElement(value);
  return QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString ServerDialect::recordsOf(const QString& schema) const { return schema; }

QString numberedParameters(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 16);
  QChar quote;
  int next = 0;
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      // A doubled quote closes and reopens at once, so the "?" in 'it''s ?' stays text.
      if (c == quote) quote = QChar();
      out += c;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      out += c;
    } else if (c == QLatin1Char('?')) {
      // Numbers follow the text from left to right, so values must be bound in that order.
      out += QLatin1Char('$') + QString::number(++next);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace host::server
