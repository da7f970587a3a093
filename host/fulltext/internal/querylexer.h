#pragma once
// The pieces of a Find Anywhere query as typed: words and phrases (already folded
// into query words), parentheses, connectors, field scopes and the ranges of date:
// and id:. The parser (queryparser.cpp) puts them together; this file only says
// what each piece of the text is.
//
// A blank, a parenthesis and a double quote end a piece. A connector is a piece of
// its own (AND, OR, NOT, AND NOT, BUT NOT, &, w/N, pre/N, in any case); a piece
// that starts with '-' is negated; "name:" before a piece, where name is a field
// scope, scopes it. Any other piece is cut into words as the index cuts text, '*'
// and '?' kept inside a word and '!' or a last '*' making it an ending; a piece that
// holds no word (punctuation alone) is left out.

#include <QList>
#include <QString>

#include "host/fulltext/query.h"

namespace host::fulltext {

struct QueryToken {
  enum class Kind {
    Words,  // words: one, or more for a phrase or a word the index cuts ("breast-implant")
    LeftParen,
    RightParen,
    And,  // AND, &
    Or,
    AndNot,  // AND NOT, BUT NOT
    Not,     // NOT (the parser reads it after a term as AND NOT)
    Minus,   // '-' before a term
    Near,    // w/N, pre/N
    Scope,   // title: ... name:
    Dates,   // date:...
    Ids,     // id:...
    End,
  };
  Kind kind = Kind::End;
  int column = 1;        // from 1, in characters
  QString text;          // as typed, for messages ("w/5", "title:")
  QList<Word> words;     // Words
  FieldSet fields = 0;   // Scope
  int distance = 0;      // Near
  bool ordered = false;  // Near: pre/N
  qint64 first = 0;      // Dates, Ids
  qint64 last = 0;
};

struct QueryFault {
  QString message;  // without its column
  int column = 1;
};

// The pieces of text, the last of kind End. False with *fault when a piece cannot
// be read (a quote left open, a wildcard alone, a bad range, w/N out of range).
bool lexQuery(const QString& text, QList<QueryToken>* tokens, QueryFault* fault);

}  // namespace host::fulltext
