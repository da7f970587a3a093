#pragma once
// The tests' reference for Find Anywhere: whether a document is one a parsed query
// finds, worked out word by word on the tokenizer's words of each field, slowly and
// plainly, so that each store's engine can be checked against it. The engines must
// agree with these rules:
//
// - A field's words are tokenize() of its text; a word's position is its index
//   there, from 0. A list field's entries (one a line) are one text: the words of
//   one entry follow those of the entry before.
// - Words: in one field of the node's fields, the node's words stand one after
//   another from some position (one word: anywhere), each as wordMatches() says.
// - Near: in one field of the node's fields, an occurrence of side 0 and one of
//   side 1, with at most distance - 1 words between them: for a phrase, between
//   its last word and the other side's first word; the two never overlap. pre/N
//   (ordered) wants side 0 first. A side that is an Or occurs where any of its
//   phrases does, each only in its own fields.
// - And: every child; Or: any child; Not: its child is not found. An And of Not
//   children alone finds every document but those.
// - Dates: the document's date (yyyymmdd, the search form's reading) from first to
//   last; an undated document (0) is in no range. Ids: the ID from first to last.

#include "host/fulltext/documenttext.h"
#include "host/fulltext/query.h"

namespace host::testing {

bool referenceMatches(const host::fulltext::DocumentText& document, const host::fulltext::Query& query);

}  // namespace host::testing
