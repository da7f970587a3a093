#pragma once
// The rules of a text value that hold wherever a value comes in (a form's field, a
// grid cell, an import, a store's write): no value holds NUL (the server's text
// cannot hold it at all, so a folder must not either), and a one-line value (a field
// shown on one line, a list entry) holds no line break (LF, CR, VT, FF, NEL, U+2028,
// U+2029), since a value with one cannot stand in a query's criterion. Sizes are
// counted in code points (textLength, values.h).

#include <QString>

namespace host {

bool isLineBreak(QChar character);

// Why field refuses text, "" when it takes it: "Title refuses the NUL character",
// "ItemType takes a single line: a line break is refused" (the second only when
// oneLine).
QString textEntryRefusal(const QString& field, const QString& text, bool oneLine);

}  // namespace host
