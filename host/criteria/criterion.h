#pragma once
// One query-by-example criterion, as typed into a column of a table image or given
// to tCursor::setGenFilter, parsed and turned into an SQL condition with bound
// parameters. The user's text never becomes SQL text.
//
// Syntax:
//   ""                 no condition
//   abc                the value equals abc (text ignores case; numbers compare as numbers)
//   ..abc.. a..b       ".." is any run of characters (a pattern, ignoring case)
//   p1, p2             ", " joins conditions that must all hold
//   a OR b             " OR " joins alternatives (binds looser than ", ")
//   "a, b"             a double-quoted literal: ", ", " OR ", "..", "|" inside are plain
//                      characters; "" inside stands for one quote. Quoted pieces may be
//                      mixed with ".." outside the quotes: .."a,b"..
//   Check, _name       are table-image marks, not criteria (see query.h)
//   blank              (the word) the field is blank

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "host/status.h"
#include "host/store/sqldialect.h"
#include "host/store/tablestructure.h"

namespace host::qbe {

struct SqlCondition {
  QString sql;              // e.g. "(quennet_match(\"Title\", ?))"; empty when no condition
  QVariantList parameters;  // bound in order of the "?" in sql
};

// Translates criterion text for the column columnSql (already quoted, may carry a
// schema prefix) of the given field type. False with a Syntax or InvalidValue status
// when the text does not parse or a literal does not fit the type ("abc" on a number).
// Text compares case-folded; numbers compare as numbers. Literal alternatives become
// one IN list; a long one (thousands of IDs) is bound as one list parameter, as the
// store's dialect binds it, so the SQL stays short whatever the number of values.
bool translateCriterion(const QString& text, const QString& columnSql, FieldType type, const SqlDialect& dialect,
                        SqlCondition* out, Status* error);

// When the criterion is nothing but literal alternatives ("12 OR 57 OR 103"), their
// texts, so a caller can use a temporary table instead of a long expression. False
// for anything else (patterns, ", ", "blank").
bool literalAlternatives(const QString& text, QStringList* values);

// Criterion text that reads a value as itself; every caller that turns a value into
// criterion text goes through one of these two.
//
// quoteLiteral: the value alone (equality), as a whole criterion or alone in a table
// image's cell, where marks are read first. A plain value stays as it is; a value is
// wrapped in double quotes, inner quotes doubled, when it holds ", ", " OR ", "..",
// "|" or a double quote, begins or ends with a blank, begins with anything but a
// letter or digit ("_x", "!", "<", "."), or begins with a word the language reads
// ("Check", "CheckPlus", "blank", ...). The empty value gives "", a blank field.
QString quoteLiteral(const QString& value);
// containsLiteral: ".." + value + "..", the field contains the value; the value is
// quoted only when it holds ", ", " OR ", "..", "|" or a double quote, so
// "..SILICONE.." and ".. DEFENSE.." stay as a user would write them.
//
// A line break cannot stand in a query text's cell (its line ends there); the forms
// refuse it where it is typed.
QString containsLiteral(const QString& value);

}  // namespace host::qbe
