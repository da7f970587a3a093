#include "host/store/server/fulltextlexemes.h"

#include <QHash>
#include <QList>

#include "host/fulltext/tokenizer.h"

namespace host::server {

namespace {

// What a tsvector holds at most: positions up to 16383, 256 of them per lexeme, and
// lexemes under 2 KiB. Beyond these the server would cut or refuse silently.
constexpr int kLastPosition = 16383;
constexpr int kMostPositions = 256;
constexpr int kLongestLexemeBytes = 2046;

}  // namespace

QChar fieldTag(fulltext::IndexField field) { return QChar(u'a' + static_cast<int>(field)); }

QChar fieldLabel(fulltext::IndexField field) {
  switch (field) {
    case fulltext::IndexField::Title:
      return u'A';
    case fulltext::IndexField::CaseName:
      return u'B';
    case fulltext::IndexField::Summary:
    case fulltext::IndexField::Manufacturer:
    case fulltext::IndexField::Keyword:
    case fulltext::IndexField::Name:
      return u'C';
    default:
      return u'D';
  }
}

QString rankWeights() {
  // D, C, B, A: the fields' weights (indexfields.cpp) over the title's, C the mean of
  // the summary's and the lists'.
  return QStringLiteral("{0.1, 0.3, 0.6, 1.0}");
}

QString quotedLexeme(const QString& lexeme) {
  if (!lexeme.contains(QLatin1Char('\\')) && !lexeme.contains(QLatin1Char('\'')))
    return QLatin1Char('\'') + lexeme + QLatin1Char('\'');
  QString quoted = lexeme;
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString documentVector(const fulltext::DocumentText& document, QSet<QString>* words) {
  // The server sorts the lexemes of a literal itself.
  QHash<QString, QList<int>> positions;
  for (const fulltext::IndexFieldInfo& info : fulltext::indexFields()) {
    const QString& text = document.fields[static_cast<int>(info.field)];
    if (text.isEmpty()) continue;
    const QChar tag = fieldTag(info.field);
    const QList<fulltext::Token> tokens = fulltext::tokenize(text);
    for (int i = 0; i < tokens.size(); ++i) {
      if (tokens[i].text.size() * 3 > kLongestLexemeBytes && tokens[i].text.toUtf8().size() > kLongestLexemeBytes)
        continue;
      QList<int>& at = positions[tag + tokens[i].text];
      if (at.size() < kMostPositions) at.append(qMin(i + 1, kLastPosition));
    }
  }
  QString vector;
  vector.reserve(positions.size() * 16);
  for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
    const QString& lexeme = it.key();
    if (words) words->insert(lexeme.mid(1));
    if (!vector.isEmpty()) vector += QLatin1Char(' ');
    vector += quotedLexeme(lexeme);
    vector += QLatin1Char(':');
    const QChar label = fieldLabel(static_cast<fulltext::IndexField>(lexeme.at(0).unicode() - u'a'));
    const QList<int>& at = it.value();
    for (int i = 0; i < at.size(); ++i) {
      if (i) vector += QLatin1Char(',');
      vector += QString::number(at[i]);
      vector += label;
    }
  }
  return vector;
}

}  // namespace host::server
