#pragma once
// EntryRule: what a field or a grid cell takes as text comes in, by a key, a paste,
// the driver or a handler's value. Three rules, checked in this order:
//   - the field's picture (picture.h);
//   - a one-line field or list entry takes no line break (LF, CR, VT, FF, NEL,
//     U+2028, U+2029); no field takes NUL. A value with a line break cannot stand
//     in a query's criterion, so it is refused where it is typed, as a letter in a
//     number is;
//   - at most maxChars characters, counted as code points (an emoji is one), the
//     Alpha n of the table field behind it; 0 for no limit.
// A refusal always says why ("Title takes at most 150 characters"), and typing never
// cuts a text inside a character: a surrogate pair goes in whole or not at all.
// EntryValidator applies the rule to a QLineEdit as the user types.

#include <QString>
#include <QValidator>

#include "host/forms/picture.h"

namespace host {

class EntryRule {
 public:
  enum class Lines { One, Many };

  EntryRule() = default;
  EntryRule(const QString& fieldName, const Picture& picture, int maxChars, Lines lines);

  const QString& fieldName() const { return fieldName_; }
  int maxChars() const { return maxChars_; }
  void setMaxChars(int count) { maxChars_ = count; }

  // The whole text as the field would hold it (the picture applied). False, with
  // the reason, when it does not fit; *text is then unspecified.
  bool check(QString* text, QString* reason) const;
  // Of `typed`, inserted between `before` and `after`, what the field takes when the
  // user types it character by character: what does not fit is dropped, the rest
  // kept (the picture applied). *reason is the first refusal, "" when none.
  QString typeable(const QString& before, const QString& typed, const QString& after, QString* reason) const;

 private:
  QString fieldName_;
  Picture picture_;
  int maxChars_ = 0;
  Lines lines_ = Lines::One;
};

// "ManuAbbrev takes at most 2 characters".
QString tooLongReason(const QString& field, int maxLength);

class EntryValidator : public QValidator {
 public:
  EntryValidator(const EntryRule& rule, QObject* parent);
  State validate(QString& input, int& pos) const override;
  // Why the last text was refused; shown when the line edit reports inputRejected.
  QString lastRefusal() const { return lastRefusal_; }

 private:
  EntryRule rule_;
  mutable QString lastRefusal_;
};

}  // namespace host
