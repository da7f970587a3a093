#pragma once
// FullTextSearch: Find Anywhere over the session's catalogue, for the windows and
// commands that offer it. It parses a query (host/fulltext/queryparser.h) and asks
// the session's store's full-text index (host/store/storefulltext.h) for the
// documents it finds. Every false return keeps the reason: a query that does not
// parse (Syntax, with its column), an index that cannot be read or brought up to
// date, a catalogue that cannot be read. Nothing found is a true return with no IDs.

#include <QList>
#include <QString>
#include <memory>

#include "host/fulltext/documenttext.h"
#include "host/fulltext/query.h"
#include "host/status.h"
#include "host/store/storefulltext.h"

namespace host {

class FullTextSearch {
 public:
  FullTextSearch();
  ~FullTextSearch();

  // Parses text; false with Syntax and errorColumn() when it cannot be parsed.
  bool parse(const QString& text, fulltext::Query* query);
  // Parses and runs text: the documents found in order, at most limit (-1: all).
  bool run(const QString& text, FullTextOrder order, qint64 limit, FullTextHits* hits);
  bool run(const fulltext::Query& query, FullTextOrder order, qint64 limit, FullTextHits* hits);
  // The documents with these IDs as the index reads them (for passages).
  bool documents(const QVector<qint64>& ids, QList<fulltext::DocumentText>* out);
  bool state(FullTextState* state);
  bool bringUpToDate(const FullTextProgress& progress = {});
  bool rebuild(const FullTextProgress& progress = {});

  const Status& lastError() const { return error_; }
  QString errorText() const { return error_.message(); }
  // The column of the last query that did not parse, from 1; 0 otherwise.
  int errorColumn() const { return errorColumn_; }

 private:
  bool engine();

  std::unique_ptr<StoreFullText> engine_;
  Status error_;
  int errorColumn_ = 0;
};

}  // namespace host
