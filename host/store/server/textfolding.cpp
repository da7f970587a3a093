/*
 * Builds one string of five CREATE OR REPLACE FUNCTION statements for the given schema, for the
 * caller to run. The functions build on one another: matching and containment both fold their
 * text, and folding hands non-ASCII text to the Unicode variant.
 */
#include "host/store/server/textfolding.h"

#include "host/store/server/connection.h"

namespace host::server {

QString textFunctionsSql(const Connection& connection, const QString& schema) {
  const QString s = connection.quoteIdentifier(schema);
  // Each function is created before those that call it, because a RETURN body is resolved at
  // creation. Equal byte and character counts mean pure ASCII in UTF-8. In the pattern,
  // backslashes are doubled first, or those added for % and _ would be doubled too, and ".." is
  // replaced last so its % stays a wildcard: "50%..X" becomes "50\%%x".
  return QStringLiteral(
             "CREATE OR REPLACE FUNCTION %1.quennet_fold_unicode(value text) RETURNS text "
             "LANGUAGE sql IMMUTABLE PARALLEL SAFE "
             "RETURN pg_catalog.normalize(pg_catalog.translate(pg_catalog.lower(pg_catalog.upper("
             "value COLLATE pg_catalog.\"und-x-icu\")), U&'\\03C2', U&'\\03C3'), 'NFC');"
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
             "%1.quennet_fold(part)) OPERATOR(pg_catalog.>) 0, false);")
      .arg(s);
}

}  // namespace host::server
