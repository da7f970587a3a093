#include "fulltextreference.h"

#include "host/fulltext/tokenizer.h"
#include "host/fulltext/wordmatch.h"

namespace host::testing {

using namespace host::fulltext;

namespace {

using FieldWords = std::array<QStringList, kIndexFieldCount>;

// Where a phrase stands in one field: its first and last word's positions.
struct Span {
  int first;
  int last;
};

QList<Span> phraseSpans(const Node& phrase, const QStringList& words) {
  QList<Span> spans;
  const int length = static_cast<int>(phrase.words.size());
  for (int start = 0; start + length <= words.size(); ++start) {
    bool all = true;
    for (int i = 0; all && i < length; ++i) all = wordMatches(phrase.words[i], words[start + i]);
    if (all) spans.append({start, start + length - 1});
  }
  return spans;
}

// Where a proximity's side stands in field: a phrase, or any phrase of an Or.
QList<Span> sideSpans(const Node& side, int field, const FieldWords& words) {
  QList<Span> spans;
  const QList<Node> phrases = side.kind == Node::Kind::Words ? QList<Node>{side} : side.children;
  for (const Node& phrase : phrases)
    if (phrase.fields & (1u << field)) spans += phraseSpans(phrase, words[field]);
  return spans;
}

bool nearIn(const Node& near, int field, const FieldWords& words) {
  const QList<Span> before = sideSpans(near.children[0], field, words);
  const QList<Span> after = sideSpans(near.children[1], field, words);
  for (const Span& a : before) {
    for (const Span& b : after) {
      const int forward = b.first - a.last;   // a, then b
      const int backward = a.first - b.last;  // b, then a
      if (forward >= 1 && forward <= near.distance) return true;
      if (!near.ordered && backward >= 1 && backward <= near.distance) return true;
    }
  }
  return false;
}

bool matches(const Node& node, const DocumentText& document, const FieldWords& words) {
  switch (node.kind) {
    case Node::Kind::Words:
    case Node::Kind::Near:
      for (int field = 0; field < kIndexFieldCount; ++field) {
        if (!(node.fields & (1u << field))) continue;
        const bool found =
            node.kind == Node::Kind::Words ? !phraseSpans(node, words[field]).isEmpty() : nearIn(node, field, words);
        if (found) return true;
      }
      return false;
    case Node::Kind::And:
      for (const Node& child : node.children)
        if (!matches(child, document, words)) return false;
      return true;
    case Node::Kind::Or:
      for (const Node& child : node.children)
        if (matches(child, document, words)) return true;
      return false;
    case Node::Kind::Not:
      return !matches(node.children[0], document, words);
    case Node::Kind::Dates:
      return document.date != 0 && document.date >= node.first && document.date <= node.last;
    case Node::Kind::Ids:
      return document.id >= node.first && document.id <= node.last;
  }
  return false;
}

}  // namespace

bool referenceMatches(const DocumentText& document, const Query& query) {
  FieldWords words;
  for (int field = 0; field < kIndexFieldCount; ++field)
    for (const Token& token : tokenize(document.fields[field])) words[field].append(token.text);
  return matches(query.root, document, words);
}

}  // namespace host::testing
