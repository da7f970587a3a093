#include "host/fulltext/internal/querylexer.h"

#include <QRegularExpression>

#include "host/fulltext/internal/queryranges.h"
#include "host/fulltext/tokenizer.h"

namespace host::fulltext {

namespace {

bool isQuote(QChar c) { return c == u'"' || c == u'\u201C' || c == u'\u201D' || c == u'\u201E'; }
bool endsPiece(QChar c) { return c.isSpace() || c == u'(' || c == u')' || isQuote(c); }
bool isWildcard(QChar c) { return c == u'*' || c == u'?'; }

// Scopes and dashes one inside the other in one piece ("title:-name:x"): more than
// the parser takes in a row.
constexpr int kMostPieceDepth = 130;
constexpr int kLongestConnector = 12;  // "pre/255", "w/sent"

// A query word from the letters and wildcards of one run of a piece.
Word queryWord(QString text, bool ending) {
  text.replace(QRegularExpression(QStringLiteral("\\*+")), QStringLiteral("*"));
  if (ending && !text.endsWith(u'*')) text.append(u'*');
  const QString head = text.left(text.size() - 1);
  if (!text.contains(u'*') && !text.contains(u'?')) return {text, Word::Kind::Exact};
  if (text.endsWith(u'*') && !head.contains(u'*') && !head.contains(u'?')) return {head, Word::Kind::Prefix};
  return {text, Word::Kind::Pattern};
}

class Lexer {
 public:
  explicit Lexer(const QString& text) : text_(text) {
    // Columns count characters, so a letter outside the BMP is one column.
    columns_.resize(text.size() + 1);
    int column = 1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
      columns_[i] = column;
      if (i < text.size() && !text[i].isHighSurrogate()) ++column;
    }
  }

  bool run(QList<QueryToken>* tokens, QueryFault* fault) {
    const qsizetype size = text_.size();
    qsizetype i = 0;
    bool ok = true;
    while (ok && i < size) {
      const QChar c = text_[i];
      if (c.isSpace()) {
        ++i;
      } else if (c == u'(' || c == u')') {
        add(c == u'(' ? QueryToken::Kind::LeftParen : QueryToken::Kind::RightParen, i, QString(c));
        ++i;
      } else if (isQuote(c)) {
        ok = phrase(i, &i);
      } else {
        qsizetype end = i;
        while (end < size && !endsPiece(text_[end])) ++end;
        ok = piece(i, end, &i);
      }
    }
    if (!ok) {
      *fault = fault_;
      return false;
    }
    joinNegations();
    add(QueryToken::Kind::End, size, QString());
    *tokens = tokens_;
    return true;
  }

 private:
  QueryToken& add(QueryToken::Kind kind, qsizetype index, const QString& typed) {
    QueryToken token;
    token.kind = kind;
    token.column = columns_[index];
    token.text = typed;
    tokens_.append(token);
    return tokens_.last();
  }

  bool fail(const QString& message, qsizetype index) {
    fault_ = {message, columns_[index]};
    return false;
  }

  // A double-quoted phrase from the quote at start; *next after its closing quote.
  bool phrase(qsizetype start, qsizetype* next) {
    qsizetype close = start + 1;
    while (close < text_.size() && !isQuote(text_[close])) ++close;
    if (close == text_.size()) return fail(QStringLiteral("Unbalanced quote"), start);
    QList<Word> found;
    if (!words(start + 1, close, &found)) return false;
    if (found.isEmpty()) return fail(QStringLiteral("The quotes hold no word"), start);
    add(QueryToken::Kind::Words, start, text_.mid(start, close + 1 - start)).words = found;
    *next = close + 1;
    return true;
  }

  // One piece of text between start and end; *next where lexing goes on (past
  // end when date: or id: took the next piece as its value).
  bool piece(qsizetype start, qsizetype end, qsizetype* next) {
    // "title:-title:..." takes a piece inside a piece: as deep as the parser allows.
    if (++depth_ > kMostPieceDepth) return fail(QStringLiteral("Too many NOT, - or field names in a row"), start);
    const bool ok = pieceInside(start, end, next);
    --depth_;
    return ok;
  }

  bool pieceInside(qsizetype start, qsizetype end, qsizetype* next) {
    *next = end;
    const QString typed = text_.mid(start, end - start);
    // A connector is short: a long piece is not read as one.
    const QString lower = typed.size() <= kLongestConnector ? typed.toLower() : QString();
    if (lower == QLatin1String("and") || typed == QLatin1String("&"))
      return add(QueryToken::Kind::And, start, typed), true;
    if (lower == QLatin1String("or")) return add(QueryToken::Kind::Or, start, typed), true;
    if (lower == QLatin1String("not")) return add(QueryToken::Kind::Not, start, typed), true;
    static const QRegularExpression near(QStringLiteral("^(w|pre)/(\\d+)$"));
    static const QRegularExpression unknownNear(QStringLiteral("^(w|pre)/(s|p|seg|sent|par|para)$"));
    if (const QRegularExpressionMatch match = near.match(lower); match.hasMatch()) return proximity(match, start);
    if (unknownNear.match(lower).hasMatch())
      return fail(QStringLiteral("%1 is not a connector here: use w/N or pre/N with N from 1 to 255").arg(typed),
                  start);
    if (typed.startsWith(u'-')) return negated(start, end, next);
    const qsizetype colon = typed.indexOf(u':');
    if (colon > 0) {
      const QString name = typed.left(colon).toLower();
      if (name == QLatin1String("date") || name == QLatin1String("id"))
        return range(start, start + colon + 1, end, next);
      if (const FieldSet fields = scopeFields(name)) {
        add(QueryToken::Kind::Scope, start, typed.left(colon + 1)).fields = fields;
        return start + colon + 1 == end || piece(start + colon + 1, end, next);
      }
    }
    QList<Word> found;
    if (!words(start, end, &found)) return false;
    if (!found.isEmpty()) add(QueryToken::Kind::Words, start, typed).words = found;
    return true;
  }

  bool proximity(const QRegularExpressionMatch& match, qsizetype start) {
    const QString digits = match.captured(2);
    const int distance = digits.size() > 3 ? 0 : digits.toInt();
    if (distance < 1 || distance > 255)
      return fail(QStringLiteral("%1 asks for %2 words: the number must be from 1 to 255")
                      .arg(text_.mid(start, match.capturedLength(0)), digits),
                  start);
    QueryToken& token = add(QueryToken::Kind::Near, start, match.captured(0));
    token.distance = distance;
    token.ordered = match.captured(1) == QLatin1String("pre");
    return true;
  }

  // "-word", "-title:word", "-(...)", "-\"...\"": a Minus before what follows. A
  // dash before nothing that is searched is punctuation and left out.
  bool negated(qsizetype start, qsizetype end, qsizetype* next) {
    qsizetype rest = start;
    while (rest < end && text_[rest] == u'-') ++rest;
    if (rest == end) {
      if (end < text_.size() && (text_[end] == u'(' || isQuote(text_[end])))
        add(QueryToken::Kind::Minus, start, QStringLiteral("-"));
      return true;
    }
    const qsizetype before = tokens_.size();
    add(QueryToken::Kind::Minus, start, QStringLiteral("-"));
    if (!piece(rest, end, next)) return false;
    if (tokens_.size() == before + 1) tokens_.removeLast();
    return true;
  }

  // date:value or id:value (the value may follow after blanks).
  bool range(qsizetype start, qsizetype valueStart, qsizetype end, qsizetype* next) {
    const QString name = text_.mid(start, valueStart - start);
    if (valueStart == end) {
      while (valueStart < text_.size() && text_[valueStart].isSpace()) ++valueStart;
      end = valueStart;
      while (end < text_.size() && !endsPiece(text_[end])) ++end;
      if (end == valueStart) return fail(QStringLiteral("%1 has nothing after it").arg(name), start);
      *next = end;
    }
    const QString value = text_.mid(valueStart, end - valueStart);
    const bool dates = name.size() == 5;
    qint64 first = 0, last = 0;
    RangeProblem problem;
    if (!(dates ? parseDateRange(value, &first, &last, &problem) : parseIdRange(value, &first, &last, &problem)))
      return fail(problem.message, valueStart + problem.offset);
    QueryToken& token =
        add(dates ? QueryToken::Kind::Dates : QueryToken::Kind::Ids, start, text_.mid(start, end - start));
    token.first = first;
    token.last = last;
    return true;
  }

  // The query words of text between start and end: each run of the index's words
  // and the wildcards between them is one word.
  bool words(qsizetype start, qsizetype end, QList<Word>* out) {
    const QList<Token> pieces = tokenize(QStringView(text_).mid(start, end - start));
    QString current;
    qsizetype currentStart = start;
    qsizetype i = start;
    auto flush = [&](bool ending) {
      if (current.isEmpty()) return true;
      if (std::all_of(current.begin(), current.end(), isWildcard))
        return fail(QStringLiteral("A wildcard needs a letter or digit beside it"), currentStart);
      out->append(queryWord(current, ending));
      current.clear();
      return true;
    };
    qsizetype next = 0;
    while (i < end) {
      if (next < pieces.size() && start + pieces[next].start == i) {
        if (current.isEmpty()) currentStart = i;
        current += pieces[next].text;
        i += pieces[next].length;
        ++next;
        continue;
      }
      const QChar c = text_[i];
      if (isWildcard(c)) {
        if (current.isEmpty()) currentStart = i;
        current += c;
      } else if (!flush(c == u'!')) {
        return false;
      }
      ++i;
    }
    return flush(false);
  }

  // AND NOT and BUT NOT are one connector.
  void joinNegations() {
    for (qsizetype i = 0; i + 1 < tokens_.size(); ++i) {
      QueryToken& token = tokens_[i];
      const bool opens =
          token.kind == QueryToken::Kind::And ||
          (token.kind == QueryToken::Kind::Words && token.text.compare(QLatin1String("but"), Qt::CaseInsensitive) == 0);
      if (!opens || tokens_[i + 1].kind != QueryToken::Kind::Not) continue;
      token.text = token.kind == QueryToken::Kind::And ? QStringLiteral("AND NOT") : QStringLiteral("BUT NOT");
      token.kind = QueryToken::Kind::AndNot;
      token.words.clear();
      tokens_.removeAt(i + 1);
    }
  }

  const QString& text_;
  QList<int> columns_;
  QList<QueryToken> tokens_;
  QueryFault fault_;
  int depth_ = 0;  // pieces inside pieces
};

}  // namespace

bool lexQuery(const QString& text, QList<QueryToken>* tokens, QueryFault* fault) {
  return Lexer(text).run(tokens, fault);
}

}  // namespace host::fulltext
