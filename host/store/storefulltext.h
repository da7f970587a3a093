#pragma once
// The full-text index of a catalogue, as a store keeps it: the folder store in a
// table file of its own beside the catalogue's (SQLite FTS5), the server store in
// the catalogue's schema (PostgreSQL full text). Both index the same tokens
// (host/fulltext/tokenizer.h) of the same fields (host/fulltext/indexfields.h) and
// answer the same parsed query (host/fulltext/query.h) with the same documents.
//
// How it stays in step: triggers on the catalogue tables the index covers mark each
// changed document in the transaction of the change, whoever makes it. The marks
// are taken into the index by the next search (or right after a change of this
// process), so a search never answers from an index known to be behind; a change
// cut off between the two is taken in then. An index of another catalogue state
// (a table file put back from a copy, a restore) is rebuilt.

#include <QVector>
#include <functional>

#include "host/fulltext/documenttext.h"
#include "host/fulltext/query.h"
#include "host/status.h"

namespace host {

// How a found list is ordered: by relevance (ties by ID), by date (undated last,
// ties by ID) or by ID.
enum class FullTextOrder { Rank, Date, Id };

struct FullTextHits {
  QVector<qint64> ids;  // in the order asked for, at most the limit asked for
  qint64 count = 0;     // every document the query finds
};

// Progress of long work: done of total steps; returning false stops it (the index
// is then left as it was, or marked to be built again).
using FullTextProgress = std::function<bool(qint64 done, qint64 total)>;

struct FullTextState {
  // Damaged: the index is there but cannot be read as one; it is built again.
  enum class Kind { Current, Behind, Missing, Outdated, Damaged } kind = Kind::Missing;
  qint64 waiting = 0;  // Behind: documents marked and not yet taken in
};

class StoreFullText {
 public:
  virtual ~StoreFullText() = default;

  // Where the index stands; false with the reason when that cannot be told.
  virtual bool state(FullTextState* state, Status* error) = 0;
  // Takes in what is marked, or builds the index whole when it is missing or
  // outdated. False with the reason (a read-only catalogue whose index is behind
  // says so), the index then as it was.
  virtual bool bringUpToDate(const FullTextProgress& progress, Status* error) = 0;
  // Builds the index whole, whatever its state.
  virtual bool rebuild(const FullTextProgress& progress, Status* error) = 0;
  // The documents the query finds, in order, at most limit of them (-1: all).
  // Brings the index up to date first. False with the reason; Syntax when a word
  // pattern stands for more words than a query may hold.
  virtual bool search(const fulltext::Query& query, FullTextOrder order, qint64 limit, FullTextHits* hits,
                      Status* error) = 0;
  // The documents with these IDs as the index reads them from the catalogue (for
  // passages), in the order given; an ID no document has is left out.
  virtual bool documents(const QVector<qint64>& ids, QList<fulltext::DocumentText>* out, Status* error) = 0;
};

}  // namespace host
