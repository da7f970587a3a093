#pragma once
// The folder store's full-text index: "FULLTEXT.IDX" in the catalogue folder, an
// SQLite file with an FTS5 table of the index fields (words folded in C++, split at
// blanks only), the documents' dates, and what the index has taken in from each
// catalogue file (its build id and the last mark number). docs/fulltext.md says how
// it is kept in step. Internal to the folder store.

#include <QSet>

#include "host/store/folder/internal/database.h"
#include "host/store/storefulltext.h"

namespace host {

class FolderFullText final : public StoreFullText {
 public:
  bool state(FullTextState* state, Status* error) override;
  bool bringUpToDate(const FullTextProgress& progress, Status* error) override;
  bool rebuild(const FullTextProgress& progress, Status* error) override;
  bool search(const fulltext::Query& query, FullTextOrder order, qint64 limit, FullTextHits* hits,
              Status* error) override;
  bool documents(const QVector<qint64>& ids, QList<fulltext::DocumentText>* out, Status* error) override;

  // Where the index file of the session's catalogue lies.
  static QString indexPath();

 private:
  struct Standing;
  // Opens the index (made when create) with the catalogue files attached.
  bool open(bool create, Status* error);
  bool readStanding(Standing* standing, Status* error);
  // Gathers the documents marked up to standing's marks into temp.quennet_todo and
  // says how many they are (0 when they cannot be read).
  qint64 countMarked(const Standing& standing);
  // How many documents temp.quennet_todo holds; false with the reason.
  bool todoCount(qint64* count, Status* error);
  bool takeIn(const Standing& standing, const FullTextProgress& progress, Status* error);
  bool writeDocuments(bool all, const FullTextProgress& progress, qint64 total, Status* error);
  // The words of the documents written, for patterns; all: every word of the index.
  bool writeTerms(bool all, const QSet<QString>& terms, Status* error);

  Database index_;
};

// Registers quennet_near on the connection: FTS5's NEAR checked to this index's
// rules (fulltextmatch.cpp).
bool registerNearFunction(Database& index, Status* error);

}  // namespace host
