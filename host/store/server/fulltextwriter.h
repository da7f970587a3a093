#pragma once
// Writes documents into the server's full-text index, in the caller's transaction:
// their rows of quennet_fulltext by COPY (the words as tsvector literals,
// fulltextlexemes.h) and their words into quennet_fulltext_words. The caller has
// taken the index's lock and deleted the rows it replaces.

#include <QList>
#include <QSet>
#include <QString>

#include "host/fulltext/documenttext.h"
#include "host/status.h"

namespace host::server {

class Connection;
class FullTextSchema;

class FullTextWriter {
 public:
  // wholeBuild: the words table was emptied, and the words go in once at finish()
  // by COPY; otherwise each batch adds the words it brings that are not there yet.
  FullTextWriter(Connection& connection, const FullTextSchema& schema, bool wholeBuild)
      : connection_(connection), schema_(schema), wholeBuild_(wholeBuild) {}

  bool write(const QList<fulltext::DocumentText>& documents, Status* error);
  bool finish(Status* error);

 private:
  bool addWords(const QSet<QString>& words, Status* error);

  Connection& connection_;
  const FullTextSchema& schema_;
  bool wholeBuild_;
  QSet<QString> words_;
};

}  // namespace host::server
