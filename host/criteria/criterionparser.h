#pragma once
// Reads a criterion text (syntax in criterion.h) into alternatives of conditions.
// Internal to host/qbe: translateCriterion and literalAlternatives build on it.
//
// Reading rules, beyond the ones criterion.h lists:
//   - " OR " is the word OR (any case) with a blank on each side; ", " is a comma
//     followed by a blank. A comma followed by anything else is a plain character,
//     so "ARTICLE,GENERAL" is one literal.
//   - Blanks at the edges of a condition do not count; blanks inside it, and every
//     blank inside double quotes, do: ".. DEFENSE.." asks for " DEFENSE".
//   - A run of dots reads as ".." pairs from the left, with two exceptions that make
//     ".." + value + ".." mean "contains value" also when the value starts or ends
//     with a dot: a run that starts a condition is ".." then the remaining dots
//     ("...5.." contains ".5"), and a run that ends one is the remaining dots then
//     ".." ("..U.S..." contains "U.S."). A condition of dots alone, four or more,
//     is ".." dots "..".
//   - The criterion is split at ", " before anything else, so "..A.., .. B, C.."
//     reads as three conditions: ..A.. and .. B and C.. ; a builder that means
//     " B, C" as one value quotes it: .." B, C"..
//   - An empty condition (", , " or " OR  OR ") and an unclosed quote do not parse.

#include <QList>
#include <QString>

#include "host/status.h"

namespace host::qbe {

struct CriterionPiece {
  bool any = false;  // ".." : any run of characters, none included
  QString text;      // literal characters when !any
};

struct CriterionCondition {
  bool blank = false;            // the word blank, or "": the field is blank
  QList<CriterionPiece> pieces;  // literal text and ".." in order; adjacent texts merged

  bool isPattern() const;
  QString literal() const;  // the literal text of a condition that is not a pattern
};

// Conditions joined by ", ": all must hold.
using CriterionConjunction = QList<CriterionCondition>;

struct ParsedCriterion {
  QList<CriterionConjunction> alternatives;  // joined by " OR "; none = no condition
};

// True when " OR " (OR in any case) starts at position `at` of text.
bool isOrSeparator(const QString& text, qsizetype at);

// False with a Syntax status naming the fault when the text does not parse.
bool parseCriterion(const QString& text, ParsedCriterion* out, Status* error);

}  // namespace host::qbe
