#pragma once
// The objects of a server catalogue's full-text index, in the catalogue's schema:
//
//   quennet_fulltext(id bigint PRIMARY KEY, words tsvector, day integer)
//       GIN on words, B-tree on day (yyyymmdd; NULL for an undated document)
//   quennet_fulltext_words(word text PRIMARY KEY)   every folded word indexed, for
//       the patterns ('?', a leading '*'); added to, never pruned
//   quennet_fulltext_marks(seq bigint identity, source text, id bigint)
//       a document changed and not yet taken in; id NULL: a covered table was
//       emptied whole (TRUNCATE), and the index is built again
//   quennet_fulltext_state(name text PRIMARY KEY, value text)
//       'build': the id of the build the rows belong to; 'tables': the covered tables'
//       oids as the build found them
//
// and the function quennet_fulltext_mark() with statement triggers quennet_fulltext_*
// on the five covered tables (catalogueSource()), which write the marks in the
// transaction of each change, whoever makes it. A list entry's change marks every
// document that holds its code.

#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/store/server/serverstore.h"

namespace host::server {

// The covered tables as they stand now: each one's resolved table, or none when the
// catalogue lacks it (a detail table or the list may be missing; the main table may not).
struct FullTextSources {
  ResolvedTable main, manufacturers, keywords, names, list;
  bool hasManufacturers = false, hasKeywords = false, hasNames = false, hasList = false;

  // "main=123,manu=0,...": the oids, as the state table keeps them.
  QString oids() const;
};

// Finds the covered tables. NotFound when the main table is missing.
bool findFullTextSources(ServerStore& store, FullTextSources* sources, Status* error);

class FullTextSchema {
 public:
  FullTextSchema(Connection& connection, const QString& schema);

  // "schema".name, quoted.
  QString object(const char* name) const;
  // The statements that make the index's tables and mark function (none of them
  // may exist yet).
  QString objectsSql() const;
  // The statements that put the mark triggers on the covered tables (dropping any
  // left on them first).
  QString triggersSql(const FullTextSources& sources) const;
  // *any: the state table exists (an index was built); *all: every table of the index does.
  bool objectsPresent(bool* any, bool* all, Status* error) const;
  // True when every covered table carries the four mark triggers.
  bool triggersInPlace(const FullTextSources& sources, bool* inPlace, Status* error) const;

  // A SELECT of the documents as DocumentText reads them (readDocument()), where
  // condition (on the main table, aliased m) holds, in ID order.
  QString documentsSql(const FullTextSources& sources, const QString& condition) const;

 private:
  Connection& connection_;
  QString schema_;
  QString s_;
};

// One row of documentsSql() as a document.
void readDocument(const Result& rows, int row, fulltext::DocumentText* document);

}  // namespace host::server
