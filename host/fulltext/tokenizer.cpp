#include "host/fulltext/tokenizer.h"

#include "host/values/casefolding.h"

namespace host::fulltext {

namespace {

bool isWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
      return true;
    default:
      return false;
  }
}

bool isMark(QChar c) {
  const QChar::Category category = c.category();
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

void appendCodePoint(QString* out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out->append(QChar(QChar::highSurrogate(c)));
    out->append(QChar(QChar::lowSurrogate(c)));
  } else {
    out->append(QChar(static_cast<char16_t>(c)));
  }
}

// Full case folding, then the accents taken off: decomposed (NFD) and every mark
// dropped. Words of plain ASCII, most of a catalogue, take the short way.
QString foldPiece(QStringView word) {
  QString folded;
  folded.reserve(word.size());
  bool plain = true;
  for (qsizetype i = 0; i < word.size(); ++i) {
    char32_t c = word[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(word[i], word[i + 1]);
      ++i;
    }
    if (c < 0x80) {
      folded.append(QChar(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c)));
      continue;
    }
    plain = false;
    if (const CaseFolding* mapping = caseFoldingOf(c)) {
      for (int k = 0; k < mapping->length(); ++k) appendCodePoint(&folded, mapping->folded[k]);
    } else {
      appendCodePoint(&folded, c);
    }
  }
  if (plain) return folded;
  const QString decomposed = folded.normalized(QString::NormalizationForm_D);
  QString bare;
  bare.reserve(decomposed.size());
  for (QChar c : decomposed)
    if (!isMark(c)) bare.append(c);
  return bare;
}

// The code point at i and how many UTF-16 units it takes.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype* width) {
  const char32_t c = text[i].unicode();
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *width = 2;
    return QChar::surrogateToUcs4(text[i], text[i + 1]);
  }
  *width = 1;
  return c;
}

}  // namespace

QList<Token> tokenize(QStringView text) {
  QList<Token> tokens;
  const qsizetype size = text.size();
  qsizetype i = 0;
  qsizetype width = 1;
  while (i < size) {
    while (i < size && !isWordCharacter(codePointAt(text, i, &width))) i += width;
    if (i == size) break;
    const qsizetype start = i;
    while (i < size && isWordCharacter(codePointAt(text, i, &width))) i += width;
    QString folded = foldPiece(text.mid(start, i - start));
    // A word of marks alone folds to nothing.
    if (!folded.isEmpty()) tokens.append({std::move(folded), static_cast<int>(start), static_cast<int>(i - start)});
  }
  return tokens;
}

QString foldWord(QStringView word) { return foldPiece(word); }

QString indexText(QStringView text) {
  QString joined;
  for (const Token& token : tokenize(text)) {
    if (!joined.isEmpty()) joined.append(QLatin1Char(' '));
    joined.append(token.text);
  }
  return joined;
}

}  // namespace host::fulltext
