#include "host/store/server/textfolding.h"

#include "host/store/server/connection.h"
#include "host/store/server/result.h"
#include "host/store/server/transaction.h"
#include "host/values/casefolding.h"
#include "host/values/textfold.h"

namespace host::server {

namespace {

constexpr char32_t kCapitalSigma = 0x03A3;

// A text literal of the code points, escaped, so no client encoding can change it.
QString unicodeLiteral(const std::u32string& text) {
  QString literal = QStringLiteral("U&'");
  for (const char32_t c : text) literal += QStringLiteral("\\+%1").arg(uint(c), 6, 16, QLatin1Char('0'));
  return literal + QLatin1Char('\'');
}

QString regexCode(char32_t c) { return QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0')); }

// The characters whose fold the server's lower() under the ICU root collation does
// not give: those lower() maps elsewhere than the table ("ẞ" to "ß", Cherokee small
// letters to themselves, "ß" and ligatures kept), and the capital sigma, which
// lower() turns into "ς" at the end of a word. As a bracket expression of ranges.
QString lowerMissesClass() {
  QList<char32_t> misses;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (QChar::toLower(c) == c && !caseFoldingOf(c) && c != kCapitalSigma) continue;
    const QString character = QString::fromUcs4(&c, 1);
    if (c == kCapitalSigma || character.toLower().normalized(QString::NormalizationForm_C) != foldText(character))
      misses << c;
  }
  QString ranges;
  for (qsizetype i = 0; i < misses.size();) {
    qsizetype end = i;
    while (end + 1 < misses.size() && misses[end + 1] == misses[end] + 1) ++end;
    ranges += regexCode(misses[i]);
    if (end > i) ranges += QLatin1Char('-') + regexCode(misses[end]);
    i = end + 1;
  }
  return QLatin1Char('[') + ranges + QLatin1Char(']');
}

// The table applied to every character of the expression: the mappings to more than
// one character by replace(), then the others by one translate().
QString tableFoldExpression(const QString& expression) {
  QString folded = expression;
  std::u32string from, to;
  for (const CaseFolding& mapping : caseFoldings()) {
    if (mapping.length() == 1) {
      from += mapping.code;
      to += mapping.folded[0];
      continue;
    }
    folded = QStringLiteral("pg_catalog.replace(%1, %2, %3)")
                 .arg(folded, unicodeLiteral(std::u32string(1, mapping.code)),
                      unicodeLiteral(std::u32string(mapping.folded, size_t(mapping.length()))));
  }
  return QStringLiteral("pg_catalog.translate(%1, %2, %3)").arg(folded, unicodeLiteral(from), unicodeLiteral(to));
}

// Made once, as the class needs a pass over every code point. The table's
// expression is large: in a PL/pgSQL function of its own, which the planner does
// not inline, it is planned once per session, not with every statement that folds.
const QString& lowerMisses() {
  static const QString misses = lowerMissesClass();
  return misses;
}

const QString& tableFoldBody() {
  static const QString body =
      QStringLiteral("AS $fold$ BEGIN RETURN %1; END $fold$;").arg(tableFoldExpression(QStringLiteral("value")));
  return body;
}

// What quennet_fold_unicode's comment says of how the functions were made: the table
// and the revision of their statements, raised when the statements change.
constexpr int kFunctionsRevision = 2;

QString foldingMark() {
  return QStringLiteral("Unicode full case folding, %1, functions %2").arg(caseFoldingSource()).arg(kFunctionsRevision);
}

}  // namespace

QString textFunctionsSql(const Connection& connection, const QString& schema) {
  const QString s = connection.quoteIdentifier(schema);
  return QStringLiteral(
             "CREATE OR REPLACE FUNCTION %1.quennet_fold_table(value text) RETURNS text "
             "LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE ")
             .arg(s) +
         tableFoldBody() +
         QStringLiteral(
             "CREATE OR REPLACE FUNCTION %1.quennet_fold_unicode(value text) RETURNS text "
             "LANGUAGE sql IMMUTABLE PARALLEL SAFE "
             "RETURN pg_catalog.normalize(CASE WHEN (value COLLATE pg_catalog.\"C\") OPERATOR(pg_catalog.~) '%2' "
             "THEN %1.quennet_fold_table(value) ELSE pg_catalog.lower(value COLLATE pg_catalog.\"und-x-icu\") END, "
             "'NFC');")
             .arg(s, lowerMisses()) +
         QStringLiteral(
             "CREATE OR REPLACE FUNCTION %1.quennet_fold(value text) RETURNS text "
             "LANGUAGE sql IMMUTABLE PARALLEL SAFE "
             "RETURN CASE WHEN pg_catalog.octet_length(value) = pg_catalog.char_length(value) "
             "THEN pg_catalog.lower(value COLLATE pg_catalog.\"C\") ELSE %1.quennet_fold_unicode(value) END;"
             "CREATE OR REPLACE FUNCTION %1.quennet_like_pattern(pattern text) RETURNS text "
             "LANGUAGE sql IMMUTABLE PARALLEL SAFE "
             "RETURN pg_catalog.replace(pg_catalog.replace(pg_catalog.replace(pg_catalog.replace("
             "%1.quennet_fold(pattern), '\\', '\\\\'), '%', '\\%'), '_', '\\_'), '..', '%');"
             "CREATE OR REPLACE FUNCTION %1.quennet_match(value text, pattern text) RETURNS boolean "
             "LANGUAGE sql IMMUTABLE PARALLEL SAFE "
             "RETURN COALESCE(%1.quennet_fold(value) OPERATOR(pg_catalog.~~) "
             "(%1.quennet_like_pattern(pattern) COLLATE pg_catalog.\"C\"), false);"
             "CREATE OR REPLACE FUNCTION %1.quennet_contains(value text, part text) RETURNS boolean "
             "LANGUAGE sql IMMUTABLE PARALLEL SAFE "
             "RETURN COALESCE(pg_catalog.strpos(%1.quennet_fold(value) COLLATE pg_catalog.\"C\", "
             "%1.quennet_fold(part)) OPERATOR(pg_catalog.>) 0, false);"
             "COMMENT ON FUNCTION %1.quennet_fold_unicode(text) IS %2;")
             .arg(s, QLatin1Char('\'') + foldingMark().replace(QLatin1Char('\''), QStringLiteral("''")) +
                         QLatin1Char('\''));
}

bool refreshTextFunctions(Connection& connection, const QString& schema, Status* error) {
  const QString markAndOwner = QStringLiteral(
      "SELECT pg_catalog.obj_description(p.oid, 'pg_proc'), pg_catalog.pg_has_role(p.proowner, 'USAGE') "
      "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname = $1 AND p.proname = 'quennet_fold_unicode'");
  const auto current = [&](bool* result) {
    const Result found = connection.query(markAndOwner, {schema});
    if (!found.isOk()) {
      *error = found.status();
      return false;
    }
    *result = found.rowCount() == 0 || found.text(0, 0) == foldingMark() || !found.boolean(0, 1);
    return true;
  };
  bool leave = false;
  if (!current(&leave)) return false;
  if (leave) return true;
  Transaction transaction(connection);
  if (!transaction.begun(error)) return false;
  // Sessions that open the catalogue together remake the functions once: the
  // others find the mark when the lock is theirs.
  const Result locked = connection.query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('quennet text functions ' || $1))"),
      {schema});
  if (!locked.isOk()) {
    *error = locked.status();
    return false;
  }
  if (!current(&leave)) return false;
  if (leave) return transaction.commit(error);
  const QString s = connection.quoteIdentifier(schema);
  if (!connection.exec(textFunctionsSql(connection, schema) +
                       QStringLiteral("REINDEX TABLE %1.quennet_tables; REINDEX TABLE %1.quennet_fields;").arg(s))) {
    *error = connection.lastError();
    return false;
  }
  return transaction.commit(error);
}

}  // namespace host::server
