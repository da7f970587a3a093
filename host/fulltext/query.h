#pragma once
// A Find Anywhere query, parsed: the terms and connectors a user typed, as a tree
// that every store's full-text engine and the tests' reference matcher read alike.
// parseQuery() (queryparser.h) makes it; nothing else does.
//
// Words in the tree are already folded as the index folds them (tokenizer.h), so an
// engine compares them with its index terms as they stand. Field scopes are pushed
// down to the leaves: each Words and Near node says in which fields it may be found,
// and a phrase or a proximity is found only inside one field.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <limits>

#include "host/fulltext/indexfields.h"

namespace host::fulltext {

// One word of a query as the index holds words: folded, without accents.
struct Word {
  enum class Kind {
    Exact,    // the word itself
    Prefix,   // any word that starts with text ("implant!" or "implant*")
    Pattern,  // text holds '*' (any run) or '?' (one character) elsewhere ("wom?n", "*cone")
  };
  QString text;
  Kind kind = Kind::Exact;

  bool operator==(const Word&) const = default;
};

struct Node {
  enum class Kind {
    Words,  // one word, or a phrase: the words one after another in one field
    Near,   // children[0] and children[1] within distance words in one field
    And,    // every child
    Or,     // any child
    // children[0] is not found ("AND NOT", "BUT NOT", "NOT", "-word"). A Not is
    // always a child of an And; an And of Not children alone ("-silicone") finds
    // every document but those.
    Not,
    Dates,  // the document's date, as the search form reads it, from first to last
    Ids,    // the document's ID from first to last
  };

  Kind kind = Kind::Words;
  QList<Word> words;            // Words: in order, at least one
  FieldSet fields = kAllFields;  // Words, Near: where they may be found
  int distance = 0;             // Near: at most this many words apart (w/N, pre/N: N)
  bool ordered = false;         // Near: children[0] comes first (pre/N)
  QList<Node> children;         // Near: two (each Words, or an Or of Words); And, Or: two or more; Not: one
  qint64 first = 0;             // Dates: yyyymmdd; Ids: the first ID
  qint64 last = 0;              // Dates: yyyymmdd; Ids: the last ID
  int column = 0;               // where the node's text starts in the query, from 1
};

// A parsed query: its root, and the text it was parsed from.
struct Query {
  Node root;
  QString text;
};

// Dates outside any stored date, for an open end of a date range.
constexpr qint64 kFirstDate = 101;  // an undated document (date 0) is in no range
constexpr qint64 kLastDate = 99991231;
// IDs beyond any, for an open end of an ID range ("id:>=100").
constexpr qint64 kFirstId = std::numeric_limits<qint64>::min();
constexpr qint64 kLastId = std::numeric_limits<qint64>::max();

}  // namespace host::fulltext
