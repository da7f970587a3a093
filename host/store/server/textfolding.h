#pragma once
// Text comparison inside the server, with the results the folder store gets from
// its own quennet_fold and quennet_match. Made as SQL functions in the catalogue
// schema, so that a search's conditions run on the server over the whole table:
//
//   quennet_fold(text)                  case folded for all of Unicode, then NFC;
//                                       null stays null. ASCII text is lower-cased
//                                       byte by byte, five times faster than
//   quennet_fold_unicode(text)          for all other text: upper-cased first under
//                                       the ICU root collation, so "ß" and "SS"
//                                       fold alike, then lower-cased and normalized
//   quennet_like_pattern(pattern)       a ".." pattern as a LIKE pattern of the
//                                       folded text: "%", "_" and "\" escaped,
//                                       each ".." then standing for "%"
//   quennet_match(text, pattern)        true when text matches pattern, ".." being
//                                       any run of characters; false for null
//   quennet_contains(text, part)        true when the folded text holds the folded
//                                       part as it stands (dots are dots); false
//                                       for null
//
// ICU lower-cases a capital sigma at the end of a word as "ς", which a character by
// character lower-casing never does; quennet_fold turns it into "σ", so "ΣΑΣ" folds
// as the folder store folds it. The functions are IMMUTABLE SQL-standard bodies:
// the planner inlines them, and an index on quennet_fold(column) can serve them.
// Their names are resolved when they are made, so no search path can change them.

#include <QString>

namespace host::server {

class Connection;

// The statements that make (or remake) the functions in schema.
QString textFunctionsSql(const Connection& connection, const QString& schema);

}  // namespace host::server
