#pragma once
// The server store's full-text index (host/store/storefulltext.h gives the
// contract): the objects of fulltextschema.h in the catalogue's schema, the
// documents' words written by fulltextwriter.h, queries translated by
// fulltextquery.h.
//
// Kept in step: the mark triggers write a mark in the transaction of each change;
// the marks are taken in under the index's lock (a transaction-scoped advisory lock
// keyed by the schema), in one transaction: the marks deleted and returned in one
// statement, then those documents read as they now stand and their rows written
// again (or left out, for a document that is gone). A mark committed meanwhile stays
// for the next time. The index is built whole, in one transaction under the same
// lock, when it is missing, when its state names other tables than the catalogue's
// (a table dropped and made again), when a covered table lacks its triggers, when a
// covered table was emptied whole, or when its rows do not match the documents (a
// damaged index: found by state() and bringUpToDate(), the checks at open).
//
// Making the index's objects and triggers needs the catalogue's owner role: the
// build acts as it (SET LOCAL ROLE) when this role is a member. A role that may only
// read can search an index that is current; one that is behind or missing it
// refuses with the reason, never answering from a stale index.

#include "host/store/server/fulltextschema.h"
#include "host/store/storefulltext.h"

namespace host::server {

class ServerStore;

class ServerFullText final : public StoreFullText {
 public:
  explicit ServerFullText(ServerStore& store);

  bool state(FullTextState* state, Status* error) override;
  bool bringUpToDate(const FullTextProgress& progress, Status* error) override;
  bool rebuild(const FullTextProgress& progress, Status* error) override;
  bool search(const fulltext::Query& query, FullTextOrder order, qint64 limit, FullTextHits* hits,
              Status* error) override;
  bool documents(const QVector<qint64>& ids, QList<fulltext::DocumentText>* out, Status* error) override;

 private:
  // Where the index stands; thorough adds the count of its rows against the documents.
  bool examine(const FullTextSources& sources, bool thorough, FullTextState* state, Status* error);
  // Brings the index up to date (whole when wanted or needed), in one transaction.
  bool update(bool whole, bool thorough, const FullTextProgress& progress, Status* error);
  bool build(const FullTextSources& sources, const FullTextProgress& progress, Status* error);
  bool takeIn(const FullTextSources& sources, const FullTextProgress& progress, Status* error);
  // Runs the statements as the catalogue's owner role when there is one.
  bool runAsOwner(const QString& sql, Status* error);
  // Reads the documents whose IDs are given, in batches, into fn.
  bool readDocuments(const FullTextSources& sources, const QVector<qint64>& ids,
                     const std::function<bool(const QList<fulltext::DocumentText>&)>& fn, Status* error);
  bool fail(const Result& result, Status* error);

  ServerStore& store_;
  Connection& connection_;
  FullTextSchema schema_;
};

}  // namespace host::server
