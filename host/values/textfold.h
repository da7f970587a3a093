#pragma once
// How the host compares text without regard to case: full Unicode case folding by
// Unicode's table (casefolding.h), so "ß", "ẞ" and "SS" fold alike, then NFC, so a
// letter typed with a combining accent folds as the precomposed one does; and the
// ".." pattern match built on it. Every store must compare as these do: the folder
// store registers them as SQL functions (quennet_fold, quennet_match), the server's
// functions are made from the same table, values and filters call them directly.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Case-folded text in NFC.
QString foldText(const QString& text);

// Pattern match with ".." as any run of characters, ignoring case.
bool matchesPattern(const QString& text, const QString& pattern);

// The same on UTF-8, for SQL functions that run once per row and column.
// Folds UTF-8 text into *out.
void foldUtf8(const char* data, qsizetype size, std::string* out);

// A pattern folded and split at "..": pieces[0] starts the text, the last piece ends
// it, the ones between appear in order without overlapping.
using PatternPieces = std::vector<std::string>;
PatternPieces foldedPattern(const char* data, qsizetype size);

// True when folded UTF-8 text matches the pattern pieces.
bool matchesPieces(std::string_view value, const PatternPieces& pieces);

}  // namespace host
