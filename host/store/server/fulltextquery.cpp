#include "host/store/server/fulltextquery.h"

#include <QHash>
#include <QStringList>

#include "host/store/server/connection.h"
#include "host/store/server/fulltextlexemes.h"

namespace host::server {

namespace {

using fulltext::Node;
using fulltext::Word;

// A lexeme no document holds (no field has the tag '_'): what a pattern that matches
// no word stands for.
const QString kNoWord = QStringLiteral("'_'");

QString joined(const QStringList& parts, const char* op) {
  if (parts.size() == 1) return parts.first();
  return QLatin1Char('(') + parts.join(QLatin1String(op)) + QLatin1Char(')');
}

QString likePattern(const QString& pattern) {
  QString like;
  for (const QChar c : pattern) {
    if (c == u'*')
      like += QLatin1Char('%');
    else if (c == u'?')
      like += QLatin1Char('_');
    else if (c == u'%' || c == u'_' || c == u'\\')
      like += QLatin1Char('\\') + c;
    else
      like += c;
  }
  return like;
}

}  // namespace

QString FullTextQuery::bind(const QVariant& value) {
  out_->parameters << value;
  return QStringLiteral("$%1").arg(out_->parameters.size());
}

bool FullTextQuery::textual(const Node& node) const {
  switch (node.kind) {
    case Node::Kind::Words:
    case Node::Kind::Near:
      return true;
    case Node::Kind::Dates:
    case Node::Kind::Ids:
      return false;
    default:
      for (const Node& child : node.children)
        if (!textual(child)) return false;
      return true;
  }
}

bool FullTextQuery::lexeme(const Word& word, int field, int column, QString* out, Status* error) {
  const QString tag = fieldTag(static_cast<fulltext::IndexField>(field));
  switch (word.kind) {
    case Word::Kind::Exact:
      *out = quotedLexeme(tag + word.text);
      ranks(*out);
      return true;
    case Word::Kind::Prefix:
      *out = quotedLexeme(tag + word.text) + QStringLiteral(":*");
      ranks(*out);
      return true;
    case Word::Kind::Pattern:
      break;
  }
  if (!patterns_.contains(word.text) && !lookUp(word.text, column, error)) return false;
  QStringList lexemes;
  for (const QString& found : patterns_.value(word.text)) {
    lexemes << quotedLexeme(tag + found);
    ranks(lexemes.last());
  }
  *out = lexemes.isEmpty() ? kNoWord : joined(lexemes, " | ");
  return true;
}

void FullTextQuery::ranks(const QString& lexeme) {
  if (rankedNow_ && !guardOnly_ && !negated_ && !rankSeen_.contains(lexeme)) {
    rankSeen_.insert(lexeme);
    rankLexemes_ << lexeme;
  }
}

bool FullTextQuery::lookUp(const QString& pattern, int column, Status* error) {
  const Result found = connection_.query(QStringLiteral("SELECT word FROM %1 WHERE word LIKE $1 ORDER BY word LIMIT %2")
                                             .arg(wordsTable_)
                                             .arg(kMostPatternWords + 1),
                                         {likePattern(pattern)});
  if (!found.isOk()) {
    *error = found.status();
    return false;
  }
  if (found.rowCount() > kMostPatternWords) {
    *error = {StatusCode::Syntax, QStringLiteral("The words at column %1 stand for more than %2 words of the index: "
                                                 "give more letters")
                                      .arg(column)
                                      .arg(kMostPatternWords)};
    return false;
  }
  QStringList& words = patterns_[pattern];
  for (int row = 0; row < found.rowCount(); ++row) words << found.text(row, 0);
  return true;
}

bool FullTextQuery::inField(const Node& node, int field, QString* out, Status* error) {
  out->clear();
  if (node.kind == Node::Kind::Words) {
    if (!(node.fields & (1u << field))) return true;
    QStringList phrase;
    for (const Word& word : node.words) {
      QString one;
      if (!lexeme(word, field, node.column, &one, error)) return false;
      phrase << one;
    }
    *out = joined(phrase, " <-> ");
    return true;
  }
  // An OR of words, one side of a proximity.
  QStringList any;
  for (const Node& child : node.children) {
    QString one;
    if (!inField(child, field, &one, error)) return false;
    if (!one.isEmpty()) any << one;
  }
  if (!any.isEmpty()) *out = joined(any, " | ");
  return true;
}

bool FullTextQuery::tsquery(const Node& node, QString* out, Status* error) {
  QStringList parts;
  switch (node.kind) {
    case Node::Kind::Words:
      for (int field = 0; field < fulltext::kIndexFieldCount; ++field) {
        QString one;
        if (!inField(node, field, &one, error)) return false;
        if (!one.isEmpty()) parts << one;
      }
      *out = parts.isEmpty() ? kNoWord : joined(parts, " | ");
      return true;
    case Node::Kind::Near: {
      // The phrases of a side in the field, each on its own: PostgreSQL measures a
      // distance from an OR of phrases of different lengths wrongly.
      auto phrases = [&](const Node& side, int field, QStringList* out) {
        for (const Node& phrase : side.kind == Node::Kind::Words ? QList<Node>{side} : side.children) {
          QString one;
          if (!inField(phrase, field, &one, error)) return false;
          if (!one.isEmpty()) *out << one;
        }
        return true;
      };
      // At most N-1 words between the sides: each exact distance from 1 to N.
      for (int field = 0; field < fulltext::kIndexFieldCount; ++field) {
        if (!(node.fields & (1u << field))) continue;
        QStringList firsts, seconds;
        if (!phrases(node.children[0], field, &firsts) || !phrases(node.children[1], field, &seconds)) return false;
        if (firsts.isEmpty() || seconds.isEmpty()) continue;
        const QString first = joined(firsts, " | "), second = joined(seconds, " | ");
        if (guardOnly_ && !negated_) {
          parts << QStringLiteral("(%1 & %2)").arg(first, second);
          continue;
        }
        QStringList distances;
        for (const QString& a : firsts) {
          for (const QString& b : seconds) {
            for (int distance = 1; distance <= node.distance; ++distance) {
              distances << QStringLiteral("%1 <%2> %3").arg(a).arg(distance).arg(b);
              if (!node.ordered) distances << QStringLiteral("%1 <%2> %3").arg(b).arg(distance).arg(a);
            }
          }
        }
        // Both sides in the field first: the distances of a field that lacks one are
        // never tried (w/5 over all fields at 1 000 000 documents: 4.3 s -> 1.7 s).
        parts << QStringLiteral("(%1 & %2 & (%3))").arg(first, second, distances.join(QLatin1String(" | ")));
      }
      *out = parts.isEmpty() ? kNoWord : QLatin1Char('(') + parts.join(QLatin1String(" | ")) + QLatin1Char(')');
      return true;
    }
    case Node::Kind::Not: {
      QString child;
      ++negated_;
      const bool done = tsquery(node.children[0], &child, error);
      --negated_;
      if (!done) return false;
      *out = QStringLiteral("!(%1)").arg(child);
      return true;
    }
    default:
      for (const Node& child : node.children) {
        QString one;
        if (!tsquery(child, &one, error)) return false;
        parts << one;
      }
      *out = joined(parts, node.kind == Node::Kind::And ? " & " : " | ");
      return true;
  }
}

bool FullTextQuery::condition(const Node& node, bool positive, QString* out, Status* error) {
  if (textual(node)) {
    QString text, guard;
    rankedNow_ = positive && node.kind != Node::Kind::Not;
    const bool exact = tsquery(node, &text, error);
    rankedNow_ = false;
    if (!exact) return false;
    // The index is asked for the guard: each proximity outside a NOT as its two
    // sides in one field, which implies less than the distances. Every distance
    // tried on every candidate by the index took most of a w/5's time; they are
    // checked on the guard's candidates only, by a call the planner does not send
    // to the index.
    guardOnly_ = true;
    const bool guarded = tsquery(node, &guard, error);
    guardOnly_ = false;
    if (!guarded) return false;
    if (guard == text)
      *out = QStringLiteral("f.words @@ %1::tsquery").arg(bind(text));
    else
      *out = QStringLiteral("(f.words @@ %1::tsquery AND pg_catalog.ts_match_vq(f.words, %2::tsquery))")
                 .arg(bind(guard), bind(text));
    return true;
  }
  QStringList parts;
  switch (node.kind) {
    case Node::Kind::Dates:
      *out = QStringLiteral("coalesce(f.day, 0) BETWEEN %1 AND %2").arg(bind(node.first), bind(node.last));
      return true;
    case Node::Kind::Ids:
      *out = QStringLiteral("f.id BETWEEN %1 AND %2").arg(bind(node.first), bind(node.last));
      return true;
    case Node::Kind::Not: {
      QString child;
      if (!condition(node.children[0], false, &child, error)) return false;
      *out = QStringLiteral("NOT (%1)").arg(child);
      return true;
    }
    case Node::Kind::And: {
      // The children made of words go to the index as one tsquery.
      Node words;
      words.kind = Node::Kind::And;
      for (const Node& child : node.children) {
        if (textual(child)) {
          words.children << child;
          continue;
        }
        QString one;
        if (!condition(child, positive, &one, error)) return false;
        parts << one;
      }
      if (!words.children.isEmpty()) {
        QString one;
        if (!condition(words.children.size() == 1 ? words.children.first() : words, positive, &one, error))
          return false;
        parts.prepend(one);
      }
      *out = QLatin1Char('(') + parts.join(QLatin1String(" AND ")) + QLatin1Char(')');
      return true;
    }
    default:
      for (const Node& child : node.children) {
        QString one;
        if (!condition(child, positive, &one, error)) return false;
        parts << one;
      }
      *out = QLatin1Char('(') + parts.join(QLatin1String(" OR ")) + QLatin1Char(')');
      return true;
  }
}

bool FullTextQuery::translate(const fulltext::Query& query, FullTextCondition* out, Status* error) {
  *out = {};
  out_ = out;
  rankLexemes_.clear();
  rankSeen_.clear();
  patterns_.clear();
  if (!condition(query.root, true, &out->where, error)) return false;
  // Ranked by the lexemes alone, ORed: ts_rank then adds up each word's weighted
  // occurrences. With the query's own tree it would measure the distances between
  // the words of an AND, which mean nothing across fields (each field counts its
  // positions from 1), and sort the tree's every operand again for each hit (a w/5
  // repeats each side for every distance).
  out->rank = rankLexemes_.join(QLatin1String(" | "));
  return true;
}

}  // namespace host::server
