#pragma once
// The one tokenizer and folding of the full-text index and its queries, written once
// for every store: a store's engine is handed the tokens this makes (joined by
// spaces) and splits only at those spaces, so the stores cannot drift apart.
//
// A word is a run of letters, digits and combining marks; everything else (blank,
// punctuation, hyphen, slash, apostrophe) ends it. A word is folded with Unicode's
// full case folding (casefolding.h: "Straße" and "STRASSE" both "strasse"), then
// decomposed and stripped of its accents ("résumé" -> "resume"). Digits stay as
// they are.

#include <QList>
#include <QString>
#include <QStringView>

namespace host::fulltext {

struct Token {
  QString text;    // folded, without accents; never empty
  int start = 0;   // where the word starts in the text given, in UTF-16 units
  int length = 0;  // its length there
};

// The words of text, in order.
QList<Token> tokenize(QStringView text);

// One word folded as tokenize() folds it (a query's word, a pattern's letters).
QString foldWord(QStringView word);

// The folded words of text joined by single spaces: what an engine indexes.
QString indexText(QStringView text);

}  // namespace host::fulltext
