#pragma once
// A parsed Find Anywhere query (host/fulltext/query.h) as the server's index answers
// it: each part made only of words becomes one tsquery over the tagged lexemes
// (fulltextlexemes.h), bound as a parameter ($n::tsquery); dates, IDs and what mixes
// them with words become SQL conditions on quennet_fulltext around those. A phrase
// is the words <-> one another in one field; w/N and pre/N are written as their
// exact distances (<1> to <N>, both orders for w/N), from the last word of a phrase
// to the first of the other side, since tsquery's <k> is an exact distance. A
// pattern ('?', a leading '*') is looked up in the words table and stands for the
// words it matches.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>

#include "host/fulltext/query.h"
#include "host/status.h"

namespace host::server {

class Connection;

struct FullTextCondition {
  QString where;            // on quennet_fulltext aliased f; "true" for none
  QString rank;             // the tsquery text to rank by (bound only when used), empty when none
  QVariantList parameters;  // bound to $1, $2, ...
};

class FullTextQuery {
 public:
  // The most words one pattern may stand for.
  static constexpr int kMostPatternWords = 5000;

  // wordsTable: the quoted, qualified words table.
  FullTextQuery(Connection& connection, QString wordsTable)
      : connection_(connection), wordsTable_(std::move(wordsTable)) {}

  // False with the reason: Syntax for a pattern of too many words.
  bool translate(const fulltext::Query& query, FullTextCondition* out, Status* error);

 private:
  bool textual(const fulltext::Node& node) const;
  // The tsquery text of a node made of words only.
  bool tsquery(const fulltext::Node& node, QString* out, Status* error);
  // The tsquery text of node's words in one field; empty when the node is not found there.
  bool inField(const fulltext::Node& node, int field, QString* out, Status* error);
  bool lexeme(const fulltext::Word& word, int field, int column, QString* out, Status* error);
  // The words of the index that pattern stands for, into patterns_.
  bool lookUp(const QString& pattern, int column, Status* error);
  // Keeps lexeme for the rank when it is found by a positive part of the query.
  void ranks(const QString& lexeme);
  bool condition(const fulltext::Node& node, bool positive, QString* out, Status* error);
  QString bind(const QVariant& value);

  Connection& connection_;
  QString wordsTable_;
  FullTextCondition* out_ = nullptr;
  QStringList rankLexemes_;  // the rank's lexemes, each once, in the query's order
  QSet<QString> rankSeen_;
  QHash<QString, QStringList> patterns_;  // a pattern's words, looked up once a query
  bool rankedNow_ = false;                // translating a positive part of the query
  bool guardOnly_ = false;                // each proximity as its guard (its two sides)
  int negated_ = 0;                       // the NOTs around the node translated
};

}  // namespace host::server
