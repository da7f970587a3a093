#pragma once
// How the server's full-text index holds a document's words: each word a lexeme of a
// tsvector, tagged in front with its field's letter ("aimplant": 'a' for the title,
// then one letter per field in IndexField order), at its position within the field
// from 1 and with its field's weight label (title A; case name B; summary and the
// three lists C; the rest D). The lexemes are made here from the one tokenizer
// (host/fulltext/tokenizer.h), so the server's own parsers never decide what a word
// is; the literal is bound as a parameter or sent by COPY, never spliced into SQL.

#include <QSet>
#include <QString>

#include "host/fulltext/documenttext.h"

namespace host::server {

// The letter that tags the words of field.
QChar fieldTag(fulltext::IndexField field);
// The weight label of field's lexemes: 'A' to 'D'.
QChar fieldLabel(fulltext::IndexField field);
// ts_rank's weights for the labels D, C, B, A, as an array literal.
QString rankWeights();

// A lexeme as a quoted tsvector or tsquery operand ('aimplant').
QString quotedLexeme(const QString& lexeme);

// The document's words as a tsvector literal. *words, when given, gets each folded
// word (untagged) the document holds.
QString documentVector(const fulltext::DocumentText& document, QSet<QString>* words = nullptr);

}  // namespace host::server
