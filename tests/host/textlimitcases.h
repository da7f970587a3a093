#pragma once
// Texts at an Alpha field's limit, shared by the table engine's tests and the field
// widgets' tests so that both are held to one table. A size counts characters as a
// user does, code points: an emoji is one character, so is a letter and a combining
// accent each. A text that does not fit is refused; typed one character at a time,
// it keeps its first `size` characters, never half of one.

#include <QString>
#include <QStringView>
#include <ostream>

namespace textlimits {

struct TextLimitCase {
  const char* name;
  int size;  // the field's Alpha n
  QString value;
};

inline void PrintTo(const TextLimitCase& c, std::ostream* out) { *out << c.name; }

inline int characters(const QString& text) { return int(QStringView(text).toUcs4().size()); }
inline bool fits(const TextLimitCase& c) { return characters(c.value) <= c.size; }
// The first n characters of text, counted apart from the code under test.
inline QString firstCharacters(const QString& text, int n) {
  const QList<uint> all = QStringView(text).toUcs4();
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(all.constData()), qMin<qsizetype>(n, all.size()));
}

inline const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");    // U+1F600, two UTF-16 units
inline const QString kDecomposedE = QString::fromUtf8("E\xCC\x81");     // E + U+0301
inline const QString kDeseret = QString::fromUtf8("\xF0\x90\x90\x80");  // U+10400, a letter

inline const TextLimitCase kTextLimitCases[] = {
    {"TitleOf149XAndAnEmojiFits", 150, QString(149, QLatin1Char('x')) + kEmoji},
    {"TitleOf150XAndAnEmojiIsTooLong", 150, QString(150, QLatin1Char('x')) + kEmoji},
    {"FortyEmojiFillAlpha40", 40, kEmoji.repeated(40)},
    {"FortyOneEmojiAreTooLong", 40, kEmoji.repeated(41)},
    {"TwoEmojiFillAlpha2", 2, kEmoji.repeated(2)},
    {"EmojiAfterTheLastPlaceIsRefusedWhole", 2, QStringLiteral("A") + kEmoji.repeated(2)},
    {"LettersBeyondTheBmpCountOnce", 3, kDeseret.repeated(3)},
    {"CombiningAccentIsACharacterOfItsOwn", 2, kDecomposedE},
    {"AccentsPastTheLimit", 3, kDecomposedE.repeated(2)},
};

}  // namespace textlimits
