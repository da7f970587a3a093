#pragma once
// Text, number and date helpers that the modules use, with the host's rules.
// A character is a Unicode code point: an emoji is one character, never two, and
// no helper cuts a text inside a character. Texts compare after case folding and
// normalization to NFC, so an accent typed as a combining mark equals the
// precomposed letter.

#include <QDate>
#include <QString>
#include <QVariant>

namespace host {

// A whole number as decimal text ("42", "-7").
QString numberText(qint64 number);
// A value read as a long integer: numbers as they are, text such as " 12 " parsed;
// *ok false (result 0) for blank, letters or a number outside 32 bits. A fractional
// number is cut toward zero; a text must be a whole number ("12.0" fails).
qint32 longIntValue(const QVariant& value, bool* ok = nullptr);
// Length of a text in characters (code points; a lone surrogate counts as one).
int textLength(const QString& text);
// Position (from 1, in characters) of the first `needle` in `text`, compared
// exactly; 0 when absent or when needle is empty.
int textPosition(const QString& text, const QString& needle);
// Part of a text: `length` characters from position `start` (from 1), as far as the text goes;
// positions before 1 or past the end hold nothing ("ABC", 0, 2 -> "A").
QString subText(const QString& text, int start, int length);
// n copies of a character ("" for n <= 0).
QString fillText(QChar character, int count);
// True when text matches pattern, where ".." is any run of characters; ignores case.
bool matchPattern(const QString& text, const QString& pattern);
// True when the two texts are equal ignoring case (for all of Unicode).
bool sameText(const QString& a, const QString& b);
// True when text holds value, as it stands ("." and ".." are plain characters),
// ignoring case; an empty value is in every text.
bool containsText(const QString& text, const QString& value);

// Converts "m/d/y" into a date. A year of one or two digits (1..99) reads as
// 1901..1999; a year of three or four digits is taken as it stands. False (date
// unchanged) on a text that names no date: "2/30/93", "13/1/93", "1/1/0", "a/b/c".
bool dateFromText(const QString& text, QDate* date);
// Days in the month of a valid date (leap years by the Gregorian rule; 1900 not leap).
int daysInMonth(const QDate& date);

}  // namespace host
