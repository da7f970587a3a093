#pragma once
// Text comparison inside the server, with the results the folder store gets from
// its own quennet_fold and quennet_match. Made as SQL functions in the catalogue
// schema, so that a search's conditions run on the server over the whole table:
//
//   quennet_fold(text)                  case folded by Unicode's full case folding,
//                                       then NFC; null stays null. ASCII text is
//                                       lower-cased byte by byte, five times faster
//                                       than
//   quennet_fold_unicode(text)          for all other text: the folding table of
//                                       host/values/casefolding.h, which the folder
//                                       store folds by, written into the function
//   quennet_like_pattern(pattern)       a ".." pattern as a LIKE pattern of the
//                                       folded text: "%", "_" and "\" escaped,
//                                       each ".." then standing for "%"
//   quennet_match(text, pattern)        true when text matches pattern, ".." being
//                                       any run of characters; false for null
//   quennet_contains(text, part)        true when the folded text holds the folded
//                                       part as it stands (dots are dots); false
//                                       for null
//
// quennet_fold_unicode folds by the table through quennet_fold_table, which applies
// it by replace() for the mappings to more than one character and one translate()
// for the others. translate() looks each character up in a list of 1 400, so text
// that holds none of the characters that lower() under the ICU root collation folds
// otherwise than the table ("ẞ", "ß", ligatures, Cherokee, the capital sigma, which
// lower() makes "ς" at the end of a word) is lower-cased by lower() instead, which
// gives the same folding far faster; the tests fold every character both ways. The
// other functions are IMMUTABLE SQL-standard bodies: the planner inlines them, and an
// index on quennet_fold(column) can serve them. quennet_fold_table is PL/pgSQL, so
// that its large expression is planned once per session, not with each statement;
// its names are all of pg_catalog. The others' names are resolved when they are
// made, so no search path can change them.

#include <QString>

#include "host/status.h"

namespace host::server {

class Connection;

// The statements that make (or remake) the functions in schema. They mark
// quennet_fold_unicode with the folding table they were made from.
QString textFunctionsSql(const Connection& connection, const QString& schema);

// Remakes the functions of schema, and the indexes built on them, when they were
// made from another folding table (a catalogue made by an earlier version of
// Quennet) and this role owns them; true when nothing needed remaking or it was
// done. A role that does not own them leaves them to one that does.
bool refreshTextFunctions(Connection& connection, const QString& schema, Status* error);

}  // namespace host::server
