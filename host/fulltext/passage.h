#pragma once
// The passage of a document that the result list shows beside it: the part of a
// field where the query's words were found, with those words marked, so a user sees
// why the document was found without opening it.

#include <QList>
#include <QString>

#include "host/fulltext/documenttext.h"
#include "host/fulltext/query.h"

namespace host::fulltext {

struct Passage {
  IndexField field = IndexField::Title;
  QString text;  // a stretch of the field's text, "..." where it was cut
  // Where the found words stand in text: start and length, in order.
  QList<QPair<int, int>> marks;
};

// The best passage (the field with the most found words, the higher weight first
// at a tie), at most about maxLength characters around its first found word. An
// empty text when no word of the query stands in the document (a query of dates,
// IDs or NOT alone).
Passage findPassage(const DocumentText& document, const Query& query, int maxLength = 160);

// The passage as rich text for a list cell: the text escaped, the marks in <b>,
// a list's line breaks written "; ".
QString passageHtml(const Passage& passage);

}  // namespace host::fulltext
