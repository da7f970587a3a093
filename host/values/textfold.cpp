#include "host/values/textfold.h"

#include <QByteArray>

#include "host/values/casefolding.h"

namespace host {

namespace {

bool isAscii(const char* data, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(data[i]) >= 0x80) return false;
  }
  return true;
}

void appendCodePoint(QString* text, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    *text += QChar(QChar::highSurrogate(c));
    *text += QChar(QChar::lowSurrogate(c));
  } else {
    *text += QChar(static_cast<char16_t>(c));
  }
}

}  // namespace

// Folds UTF-8 text into *out. Most catalogue text is ASCII, which folds byte by byte
// without a round trip through QString; this runs once per row and column in a query.
void foldUtf8(const char* data, qsizetype size, std::string* out) {
  if (isAscii(data, size)) {
    out->resize(static_cast<size_t>(size));
    for (qsizetype i = 0; i < size; ++i) {
      const char c = data[i];
      (*out)[static_cast<size_t>(i)] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return;
  }
  const QByteArray folded = foldText(QString::fromUtf8(data, size)).toUtf8();
  out->assign(folded.constData(), static_cast<size_t>(folded.size()));
}

PatternPieces foldedPattern(const char* data, qsizetype size) {
  std::string folded;
  foldUtf8(data, size, &folded);
  PatternPieces pieces;
  size_t from = 0;
  for (size_t at = folded.find(".."); at != std::string::npos; at = folded.find("..", from)) {
    pieces.push_back(folded.substr(from, at - from));
    from = at + 2;
  }
  pieces.push_back(folded.substr(from));
  return pieces;
}

// UTF-8 is self-synchronising, so byte-wise search of folded texts finds whole characters.
bool matchesPieces(std::string_view value, const PatternPieces& pieces) {
  if (pieces.size() == 1) return value == pieces.front();
  if (!value.starts_with(pieces.front())) return false;
  size_t at = pieces.front().size();
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    if (pieces[i].empty()) continue;
    const size_t found = value.find(pieces[i], at);
    if (found == std::string_view::npos) return false;
    at = found + pieces[i].size();
  }
  const std::string& last = pieces.back();
  return value.size() - at >= last.size() && value.ends_with(last);
}

// Full case folding by Unicode's table (casefolding.h): "ß", "ẞ" and "SS" all fold
// to "ss", ligatures to their letters. The folded text is then normalized to NFC, so
// "É" typed as E and a combining accent folds as the precomposed "É" does.
QString foldText(const QString& text) {
  bool ascii = true;
  for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii) return text.toLower();
  QString folded;
  folded.reserve(text.size() + 8);
  const QChar* units = text.constData();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = units[i].unicode();
    if (unit < 0x80) {
      folded += QChar(unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit);
      continue;
    }
    char32_t c = unit;
    qsizetype length = 1;
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && units[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(unit, units[i + 1].unicode());
      length = 2;
    }
    if (const CaseFolding* mapping = caseFoldingOf(c)) {
      for (int k = 0; k < mapping->length(); ++k) appendCodePoint(&folded, mapping->folded[k]);
    } else {
      folded.append(units + i, length);
    }
    i += length - 1;
  }
  return folded.normalized(QString::NormalizationForm_C);
}

bool matchesPattern(const QString& text, const QString& pattern) {
  const QByteArray value = text.toUtf8();
  const QByteArray patternText = pattern.toUtf8();
  std::string folded;
  foldUtf8(value.constData(), value.size(), &folded);
  return matchesPieces(folded, foldedPattern(patternText.constData(), patternText.size()));
}

}  // namespace host
