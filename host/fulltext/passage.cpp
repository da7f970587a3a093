#include "host/fulltext/passage.h"

#include "host/fulltext/tokenizer.h"
#include "host/fulltext/wordmatch.h"

namespace host::fulltext {

namespace {

// The words and phrases a document is found by: every Words node but those under
// a Not, whose words are what a document must not hold.
void collectFound(const Node& node, QList<const Node*>* leaves) {
  if (node.kind == Node::Kind::Not) return;
  if (node.kind == Node::Kind::Words) leaves->append(&node);
  for (const Node& child : node.children) collectFound(child, leaves);
}

bool isFound(const Token& token, IndexField field, const QList<const Node*>& leaves) {
  for (const Node* leaf : leaves) {
    if (!(leaf->fields & fieldBit(field))) continue;
    for (const Word& word : leaf->words)
      if (wordMatches(word, token.text)) return true;
  }
  return false;
}

struct FieldMarks {
  IndexField field = IndexField::Title;
  QList<Token> tokens;
  QList<int> marked;  // indexes into tokens
};

// Where to cut text: from a word's start to a word's end, about maxLength long,
// the first found word a little after the start.
QPair<int, int> cutAround(const QString& text, const FieldMarks& marks, int maxLength) {
  const int size = static_cast<int>(text.size());
  if (size <= maxLength) return {0, size};
  const Token& first = marks.tokens[marks.marked.first()];
  const int lead = std::max(0, std::min(first.start - maxLength / 4, size - maxLength));
  int from = first.start;
  for (const Token& token : marks.tokens) {
    if (token.start >= lead) {
      from = std::min(token.start, first.start);
      break;
    }
  }
  int to = first.start + first.length;
  for (const Token& token : marks.tokens) {
    const int end = token.start + token.length;
    if (end <= from + maxLength) to = std::max(to, end);
  }
  if (from + maxLength >= size) to = size;
  return {from, to};
}

}  // namespace

Passage findPassage(const DocumentText& document, const Query& query, int maxLength) {
  QList<const Node*> leaves;
  collectFound(query.root, &leaves);
  FieldMarks best;
  double bestWeight = -1;
  for (const IndexFieldInfo& info : indexFields()) {
    FieldMarks marks;
    marks.field = info.field;
    marks.tokens = tokenize(document.fields[static_cast<int>(info.field)]);
    for (int i = 0; i < marks.tokens.size(); ++i)
      if (isFound(marks.tokens[i], info.field, leaves)) marks.marked.append(i);
    if (marks.marked.isEmpty()) continue;
    if (marks.marked.size() > best.marked.size() ||
        (marks.marked.size() == best.marked.size() && info.weight > bestWeight)) {
      best = std::move(marks);
      bestWeight = info.weight;
    }
  }
  Passage passage;
  if (best.marked.isEmpty()) return passage;
  passage.field = best.field;
  const QString& text = document.fields[static_cast<int>(best.field)];
  const auto [from, to] = cutAround(text, best, maxLength);
  const QString ellipsis = QStringLiteral("...");
  const int shift = from > 0 ? static_cast<int>(ellipsis.size()) - from : 0;
  if (from > 0) passage.text = ellipsis;
  passage.text += text.mid(from, to - from);
  if (to < text.size()) passage.text += ellipsis;
  for (int index : best.marked) {
    const Token& token = best.tokens[index];
    if (token.start >= from && token.start + token.length <= to)
      passage.marks.append({token.start + shift, token.length});
  }
  return passage;
}

QString passageHtml(const Passage& passage) {
  // A list field's entries stand one a line; in a cell they read as a list.
  auto escaped = [](const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("; "));
  };
  QString html;
  int at = 0;
  for (const auto& [start, length] : passage.marks) {
    html += escaped(passage.text.mid(at, start - at));
    html += QLatin1String("<b>") + escaped(passage.text.mid(start, length)) + QLatin1String("</b>");
    at = start + length;
  }
  html += escaped(passage.text.mid(at));
  return html;
}

}  // namespace host::fulltext
