// Find Anywhere on the folder store: a parsed query (host/fulltext/query.h) turned
// into FTS5 statements on the index file. Everything FTS5's MATCH language says
// exactly (words, endings, phrases, AND, OR, NOT, field scopes) goes into one MATCH
// text; what it cannot say becomes set operations over document IDs: dates and IDs
// from their own table, a NOT with nothing before it, and proximity, which FTS5's
// NEAR finds and quennet_near then checks to this index's rule (the two sides in one
// field, at most N-1 words between them, pre/N in order). Patterns ("wom?n",
// "*cone") are put in as the words of the index's vocabulary that they match.

#include <optional>

#include "host/fulltext/indexfields.h"
#include "host/store/folder/internal/folderfulltext.h"

namespace host {

using fulltext::Node;
using fulltext::Word;

namespace {

// The start of a statement that reads the index's rows of one MATCH: the search
// ranks such a statement's own rows.
const QString kWordsMatching = QStringLiteral("SELECT rowid AS id FROM words WHERE words MATCH ?");

// The most words a pattern, or the phrases of a query's patterns together, may
// stand for: more would make a statement no index answers quickly.
constexpr int kMostAlternatives = 5000;

// The two phrases of a NEAR: true when some instance of phrase 0 and one of
// phrase 1 stand in one allowed column, without overlapping, with at most
// distance - 1 tokens between them (phrase 0 first when ordered).
// Arguments: distance, ordered (0 or 1), the allowed columns as a bit mask.
void nearFunction(const Fts5ExtensionApi* api, Fts5Context* context, sqlite3_context* result, int count,
                  sqlite3_value** values) {
  if (count != 3) {
    sqlite3_result_error(result, "quennet_near takes three arguments", -1);
    return;
  }
  const int distance = sqlite3_value_int(values[0]);
  const bool ordered = sqlite3_value_int(values[1]) != 0;
  const qint64 columns = sqlite3_value_int64(values[2]);
  const int size0 = api->xPhraseSize(context, 0);
  const int size1 = api->xPhraseSize(context, 1);
  int instances = 0;
  if (api->xInstCount(context, &instances) != SQLITE_OK) {
    sqlite3_result_error(result, "quennet_near cannot read the phrases' places", -1);
    return;
  }
  struct Place {
    int column, offset;
  };
  QVarLengthArray<Place, 16> first, second;
  for (int i = 0; i < instances; ++i) {
    int phrase = 0, column = 0, offset = 0;
    if (api->xInst(context, i, &phrase, &column, &offset) != SQLITE_OK) continue;
    if (!((columns >> column) & 1)) continue;
    (phrase == 0 ? first : second).append({column, offset});
  }
  for (const Place& a : first) {
    for (const Place& b : second) {
      if (a.column != b.column) continue;
      // b after a: the words between a's last and b's first.
      if (b.offset >= a.offset + size0 && b.offset - (a.offset + size0) <= distance - 1) {
        sqlite3_result_int(result, 1);
        return;
      }
      if (!ordered && a.offset >= b.offset + size1 && a.offset - (b.offset + size1) <= distance - 1) {
        sqlite3_result_int(result, 1);
        return;
      }
    }
  }
  sqlite3_result_int(result, 0);
}

QString quoted(const QString& word) { return QLatin1Char('"') + word + QLatin1Char('"'); }

QString columnFilter(fulltext::FieldSet fields) {
  if (fields == fulltext::kAllFields) return {};
  QStringList names;
  for (const auto& field : fulltext::indexFields())
    if (fields & fulltext::fieldBit(field.field)) names << QString::fromLatin1(field.column);
  return QStringLiteral("{%1} : ").arg(names.join(QLatin1Char(' ')));
}

class Compiler {
 public:
  explicit Compiler(Database& index) : index_(index) {}

  // FTS5 phrases (in MATCH's syntax) that a Words node stands for; empty when a
  // pattern matches no word of the index.
  bool phrases(const Node& node, QStringList* out, Status* error) {
    QStringList sofar{QString()};
    for (const Word& word : node.words) {
      QStringList choices;
      if (word.kind == Word::Kind::Exact) {
        choices << quoted(word.text);
      } else if (word.kind == Word::Kind::Prefix) {
        choices << quoted(word.text) + QStringLiteral(" *");
      } else if (!expand(node, word.text, &choices, error)) {
        return false;
      }
      QStringList next;
      for (const QString& start : sofar)
        for (const QString& choice : choices)
          next << (start.isEmpty() ? choice : start + QStringLiteral(" + ") + choice);
      if (next.size() > kMostAlternatives) return tooMany(node, error);
      sofar = next;
    }
    *out = sofar;
    return true;
  }

  // The MATCH text of node when MATCH alone can say it.
  std::optional<QString> native(const Node& node, Status* error) {
    switch (node.kind) {
      case Node::Kind::Words: {
        QStringList alternatives;
        if (!phrases(node, &alternatives, error) || alternatives.isEmpty()) return std::nullopt;
        return columnFilter(node.fields) + QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) +
               QLatin1Char(')');
      }
      case Node::Kind::Or: {
        QStringList parts;
        for (const Node& child : node.children) {
          const auto part = native(child, error);
          if (!part) return std::nullopt;
          parts << QLatin1Char('(') + *part + QLatin1Char(')');
        }
        return parts.join(QStringLiteral(" OR "));
      }
      case Node::Kind::And: {
        QStringList positive, negative;
        for (const Node& child : node.children) {
          const bool isNot = child.kind == Node::Kind::Not;
          const auto part = native(isNot ? child.children.first() : child, error);
          if (!part) return std::nullopt;
          (isNot ? negative : positive) << QLatin1Char('(') + *part + QLatin1Char(')');
        }
        if (positive.isEmpty()) return std::nullopt;
        QString match = QLatin1Char('(') + positive.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        for (const QString& part : negative) match += QStringLiteral(" NOT ") + part;
        return match;
      }
      default:
        return std::nullopt;
    }
  }

  // A SELECT of the IDs (column id) of the documents node finds.
  bool set(const Node& node, QString* sql, Status* error) {
    if (!error->isOk()) return false;
    if (const auto match = native(node, error)) {
      *sql = kWordsMatching;
      parameters << *match;
      positives_ << *match;
      return true;
    }
    if (!error->isOk()) return false;
    switch (node.kind) {
      case Node::Kind::Words:  // a pattern that matches no word
        *sql = QStringLiteral("SELECT NULL AS id WHERE 0");
        return true;
      case Node::Kind::Dates:
        *sql = QStringLiteral("SELECT id FROM dates WHERE day BETWEEN ? AND ?");
        parameters << node.first << node.last;
        return true;
      case Node::Kind::Ids:
        *sql = QStringLiteral("SELECT rowid AS id FROM words WHERE rowid BETWEEN ? AND ?");
        parameters << node.first << node.last;
        return true;
      case Node::Kind::Near:
        return near(node, sql, error);
      case Node::Kind::Not: {
        QString inner;
        if (!negated(node.children.first(), &inner, error)) return false;
        *sql = QStringLiteral("SELECT rowid AS id FROM words EXCEPT SELECT id FROM (%1)").arg(inner);
        return true;
      }
      case Node::Kind::Or: {
        QStringList parts;
        for (const Node& child : node.children) {
          QString part;
          if (!set(child, &part, error)) return false;
          parts << QStringLiteral("SELECT id FROM (%1)").arg(part);
        }
        *sql = parts.join(QStringLiteral(" UNION "));
        return true;
      }
      case Node::Kind::And: {
        // What MATCH can say goes into one MATCH; the rest filters its rows.
        QStringList positive, negative;
        QList<Filter> keep, drop;
        for (const Node& child : node.children) {
          const bool isNot = child.kind == Node::Kind::Not;
          const Node& inner = isNot ? child.children.first() : child;
          if (const auto match = native(inner, error)) {
            (isNot ? negative : positive) << QLatin1Char('(') + *match + QLatin1Char(')');
            continue;
          }
          if (!error->isOk()) return false;
          const QVariantList before = parameters;
          parameters.clear();
          QString part;
          const bool made = isNot ? negated(inner, &part, error) : set(inner, &part, error);
          if (!made) return false;
          (isNot ? drop : keep).append(filterOf(inner, part, parameters));
          parameters = before;
        }
        for (const QString& part : negative) {
          if (!positive.isEmpty()) break;
          // A NOT of words with no words before it: a filter like the others.
          drop.append(filterOf(Node{}, kWordsMatching, {part}));
        }
        // "+rowid": a filter on the index's rows must not become FTS5's own look-up
        // of each ID, which would run the MATCH once per ID.
        QString column = QStringLiteral("+words.rowid");
        if (!positive.isEmpty()) {
          QString match = QLatin1Char('(') + positive.join(QStringLiteral(" AND ")) + QLatin1Char(')');
          positives_ << match;
          for (const QString& part : negative) match += QStringLiteral(" NOT ") + part;
          *sql = kWordsMatching;
          parameters << match;
        } else if (!keep.isEmpty()) {
          const Filter first = keep.takeFirst();
          *sql = QStringLiteral("SELECT id FROM (%1) AS base WHERE 1").arg(first.set);
          parameters << first.values;
          column = QStringLiteral("base.id");
        } else {
          // Nothing to look up: the documents the filters leave, out of all of them.
          *sql = QStringLiteral("SELECT rowid AS id FROM words WHERE 1");
        }
        for (const Filter& filter : keep) {
          *sql += QStringLiteral(" AND ") + filter.condition.arg(column);
          parameters << filter.values;
        }
        for (const Filter& filter : drop) {
          *sql += QStringLiteral(" AND NOT (") + filter.condition.arg(column) + QLatin1Char(')');
          parameters << filter.values;
        }
        return true;
      }
    }
    return true;
  }

  // A part of an AND that filters the rows the others find: its own set of IDs, and
  // the condition on a row's ID (%1) that says the same. Dates and IDs are looked
  // up by the row's own ID, cheaper than gathering every ID of their range first.
  struct Filter {
    QString set;
    QString condition;
    QVariantList values;
  };
  static Filter filterOf(const Node& node, const QString& set, const QVariantList& values) {
    if (node.kind == Node::Kind::Dates)
      return {set, QStringLiteral("EXISTS (SELECT 1 FROM dates d WHERE d.id = %1 AND d.day BETWEEN ? AND ?)"), values};
    if (node.kind == Node::Kind::Ids) return {set, QStringLiteral("%1 BETWEEN ? AND ?"), values};
    return {set, QStringLiteral("%1 IN (SELECT id FROM (") + set + QStringLiteral("))"), values};
  }

  // What the ranking reads: every word and phrase the query looks for, not under a NOT.
  QString rankMatch() const {
    QStringList parts;
    for (const QString& part : positives_) parts << QLatin1Char('(') + part + QLatin1Char(')');
    return parts.join(QStringLiteral(" OR "));
  }

  QVariantList parameters;

 private:
  bool tooMany(const Node& node, Status* error) {
    *error = {StatusCode::Syntax, QStringLiteral("The words at column %1 stand for more than %2 words of the index: "
                                                 "give more letters")
                                      .arg(node.column)
                                      .arg(kMostAlternatives)};
    return false;
  }

  bool expand(const Node& node, const QString& pattern, QStringList* out, Status* error) {
    Statement terms(index_,
                    QStringLiteral("SELECT term FROM terms WHERE term GLOB ? LIMIT %1").arg(kMostAlternatives + 1));
    if (!terms.isValid()) {
      *error = index_.lastStatus();
      return false;
    }
    QString glob = pattern;
    glob.replace(QLatin1Char('['), QStringLiteral("[[]"));
    terms.bind(1, glob);
    while (terms.step()) *out << quoted(terms.text(0));
    if (!terms.done()) {
      *error = index_.lastStatus();
      return false;
    }
    if (out->size() > kMostAlternatives) return tooMany(node, error);
    return true;
  }

  // The set of a NOT's inner node, with its words kept out of the ranking.
  bool negated(const Node& node, QString* sql, Status* error) {
    const QStringList kept = positives_;
    const bool ok = set(node, sql, error);
    positives_ = kept;
    return ok;
  }

  // A phrase of a proximity's side and the fields it may be found in.
  struct SidePhrase {
    QString phrase;
    fulltext::FieldSet fields;
  };

  // The phrases of a proximity's side: a Words node's, or those of every phrase of
  // an Or, each with its own fields.
  bool sidePhrases(const Node& side, QList<SidePhrase>* out, Status* error) {
    if (side.kind == Node::Kind::Words) {
      QStringList own;
      if (!phrases(side, &own, error)) return false;
      for (const QString& phrase : own) *out << SidePhrase{phrase, side.fields};
      return true;
    }
    for (const Node& child : side.children)
      if (!sidePhrases(child, out, error)) return false;
    return true;
  }

  bool near(const Node& node, QString* sql, Status* error) {
    QList<SidePhrase> first, second;
    if (!sidePhrases(node.children[0], &first, error) || !sidePhrases(node.children[1], &second, error)) return false;
    if (first.size() * second.size() > kMostAlternatives) return tooMany(node, error);
    QStringList parts;
    for (const SidePhrase& a : first) {
      for (const SidePhrase& b : second) {
        // Both phrases in one field that each of them may be found in.
        const fulltext::FieldSet fields = node.fields & a.fields & b.fields;
        if (fields == 0) continue;
        const QString match =
            columnFilter(fields) + QStringLiteral("NEAR(%1 %2, %3)").arg(a.phrase, b.phrase).arg(node.distance);
        parts << QStringLiteral("SELECT rowid AS id FROM words WHERE words MATCH ? AND quennet_near(words, %1, %2, %3)")
                     .arg(node.distance)
                     .arg(node.ordered ? 1 : 0)
                     .arg(static_cast<qint64>(fields));
        parameters << match;
        positives_ << match;
      }
    }
    if (parts.size() > 1)
      for (QString& part : parts) part = QStringLiteral("SELECT id FROM (%1)").arg(part);
    *sql = parts.isEmpty() ? QStringLiteral("SELECT NULL AS id WHERE 0") : parts.join(QStringLiteral(" UNION "));
    return true;
  }

  Database& index_;
  QStringList positives_;
};

QString bm25() {
  QStringList weights;
  for (const auto& field : fulltext::indexFields()) weights << QString::number(field.weight);
  return QStringLiteral("bm25(words, %1)").arg(weights.join(QStringLiteral(", ")));
}

}  // namespace

bool registerNearFunction(Database& index, Status* error) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(index.handle(), "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) {
    *error = index.lastStatus();
    return false;
  }
  sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (!api || api->xCreateFunction(api, "quennet_near", nullptr, nearFunction, nullptr) != SQLITE_OK) {
    *error = {StatusCode::Io, QStringLiteral("This SQLite has no full-text search (FTS5)")};
    return false;
  }
  return true;
}

bool FolderFullText::search(const fulltext::Query& query, FullTextOrder order, qint64 limit, FullTextHits* hits,
                            Status* error) {
  *hits = {};
  if (!bringUpToDate({}, error)) return false;
  if (!open(false, error)) return false;

  Compiler compiler(index_);
  QString set;
  Status failure;
  if (!compiler.set(query.root, &set, &failure)) {
    *error = failure;
    return false;
  }
  {
    Statement count(index_, QStringLiteral("SELECT count(*) FROM (%1)").arg(set));
    if (!count.isValid()) {
      *error = index_.lastStatus();
      return false;
    }
    for (int i = 0; i < compiler.parameters.size(); ++i) count.bind(i + 1, compiler.parameters[i]);
    if (!count.step()) {
      *error = index_.lastStatus();
      return false;
    }
    hits->count = count.integer(0);
  }
  if (hits->count == 0 || limit == 0) return true;

  QVariantList parameters = compiler.parameters;
  QString sql;
  const QString rankMatch = compiler.rankMatch();
  if (order == FullTextOrder::Rank && set.startsWith(kWordsMatching)) {
    // One statement on the index's rows: FTS5 ranks them as it reads them.
    sql = QStringLiteral("SELECT rowid FROM words WHERE %1 ORDER BY %2, rowid LIMIT ?")
              .arg(set.mid(QStringLiteral("SELECT rowid AS id FROM words WHERE ").size()), bm25());
  } else if (order == FullTextOrder::Rank && !rankMatch.isEmpty()) {
    sql = QStringLiteral(
              "SELECT s.id FROM (%1) s LEFT JOIN (SELECT rowid AS id, %2 AS score FROM words WHERE words MATCH ?) r "
              "ON r.id = s.id ORDER BY r.score IS NULL, r.score, s.id LIMIT ?")
              .arg(set, bm25());
    parameters << rankMatch;
  } else if (order == FullTextOrder::Date) {
    sql = QStringLiteral(
              "SELECT s.id FROM (%1) s LEFT JOIN dates d ON d.id = s.id ORDER BY d.day IS NULL, d.day, s.id LIMIT ?")
              .arg(set);
  } else {
    sql = QStringLiteral("SELECT id FROM (%1) ORDER BY id LIMIT ?").arg(set);
  }
  parameters << (limit < 0 ? qint64(-1) : limit);
  Statement rows(index_, sql);
  if (!rows.isValid()) {
    *error = index_.lastStatus();
    return false;
  }
  for (int i = 0; i < parameters.size(); ++i) rows.bind(i + 1, parameters[i]);
  while (rows.step()) hits->ids.append(rows.integer(0));
  if (!rows.done()) {
    *error = index_.lastStatus();
    return false;
  }
  return true;
}

}  // namespace host
