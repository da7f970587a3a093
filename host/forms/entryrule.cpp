#include "host/forms/entryrule.h"

#include "host/values/entrytext.h"
#include "host/values/values.h"

namespace host {

namespace {

// The length in UTF-16 units of the character that starts at `at`.
qsizetype characterSize(const QString& text, qsizetype at) {
  // A surrogate without its partner counts as one unit, so the typing loop still moves on.
  return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

EntryRule::EntryRule(const QString& fieldName, const Picture& picture, int maxChars, Lines lines)
    : fieldName_(fieldName), picture_(picture), maxChars_(maxChars), lines_(lines) {}

bool EntryRule::check(QString* text, QString* reason) const {
  QString why;
  if (!picture_.apply(text, &why)) {
    if (reason) *reason = fieldName_ + QLatin1Char(' ') + why;
    return false;
  }
  if (const QString refused = textEntryRefusal(fieldName_, *text, lines_ == Lines::One); !refused.isEmpty()) {
    if (reason) *reason = refused;
    return false;
  }
  if (maxChars_ > 0 && textLength(*text) > maxChars_) {
    if (reason) *reason = tooLongReason(fieldName_, maxChars_);
    return false;
  }
  return true;
}

QString EntryRule::typeable(const QString& before, const QString& typed, const QString& after, QString* reason) const {
  QString kept;
  QString firstReason;
  for (qsizetype at = 0; at < typed.size();) {
    const qsizetype size = characterSize(typed, at);
    // Each character is tried inside the whole text, so what follows it counts too: with no
    // picture and a limit of 3, "BCD" typed between "A" and "Z" keeps "B", and the reason is the
    // one for "C".
    QString candidate = before + kept + typed.mid(at, size) + after;
    at += size;
    QString why;
    if (check(&candidate, &why)) {
      // What the picture made of it ("a" -> "A"); upper-casing keeps every
      // character's size, so before and after stand where they stood.
      kept = candidate.mid(before.size(), candidate.size() - before.size() - after.size());
    } else if (firstReason.isEmpty()) {
      firstReason = why;
    }
  }
  if (reason) *reason = firstReason;
  return kept;
}

QString tooLongReason(const QString& field, int maxLength) {
  return QStringLiteral("%1 takes at most %2 characters").arg(field).arg(maxLength);
}

EntryValidator::EntryValidator(const EntryRule& rule, QObject* parent) : QValidator(parent), rule_(rule) {}

QValidator::State EntryValidator::validate(QString& input, int& pos) const {
  QString text = input;
  // There is no Intermediate answer, so a half-typed text must pass the rule as well. An accepted
  // text leaves lastRefusal_ as it was.
  if (!rule_.check(&text, &lastRefusal_)) return Invalid;
  input = text;
  pos = qMin(pos, int(input.size()));
  return Acceptable;
}

}  // namespace host
