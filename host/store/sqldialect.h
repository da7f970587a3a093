#pragma once
// The SQL a store's statements are written in, as far as it differs between stores:
// criteria (host/criteria) and the QBE engine (host/qbe) build their conditions and
// their one statement through it, so that a second store supplies its own. What is
// the same everywhere (SELECT, JOIN, UNION, ORDER BY, LIKE ... ESCAPE, bound "?"
// parameters, IS NULL) is written directly.
//
// Every value a bound parameter; every identifier quoted by quoteIdentifier. The
// texts returned are fragments to put into a statement; none holds a user's value.

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace host {

class SqlDialect {
 public:
  virtual ~SqlDialect() = default;

  // An identifier quoted for this SQL ("Title" -> "\"Title\""), inner quotes doubled.
  virtual QString quoteIdentifier(const QString& name) const = 0;
  // The text expression case-folded as foldText folds it (host/values/textfold.h);
  // null stays null.
  virtual QString fold(const QString& expression) const = 0;
  // A condition: the text expression matches the pattern bound at the next "?", in
  // which ".." stands for any run of characters, comparing case-folded.
  virtual QString matchesPattern(const QString& expression) const = 0;
  // A number expression as text (a pattern on a number field).
  virtual QString numberAsText(const QString& expression) const = 0;
  // A condition: the expression equals one of the values bound at the next "?" as
  // boundList() gives them, however many there are.
  virtual QString inBoundList(const QString& expression) const = 0;
  virtual QVariant boundList(const QVariantList& values) const = 0;
  // The records of a table as a FROM item: the table that statements reach under
  // schema (an attached input, or the store's own name for it).
  virtual QString recordsOf(const QString& schema) const = 0;
};

}  // namespace host
