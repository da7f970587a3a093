#pragma once
// The catalogue files the folder store's full-text index reads and marks: the main
// table, the three detail tables and the manufacturer list, each an SQLite file of
// its own. Here are the triggers that mark a changed document in the file's own
// transaction, the build id each file shares with the index, and the reading of
// documents (DocumentText) from the files attached to the index's connection.
// Internal to the folder store.

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

#include "host/fulltext/documenttext.h"
#include "host/status.h"
#include "host/store/folder/internal/database.h"

namespace host {

class FullTextCatalogue {
 public:
  // The covered files, in a fixed order; the schema each is attached as.
  enum Source { Main, Manufacturers, Keywords, Names, ManufacturerList, SourceCount };
  static QString schema(Source source);
  // Where the file of source lies; false with NotFound when it does not exist.
  static bool path(Source source, QString* path, Status* error);

  // Puts the marks table and triggers into the file (when missing) and records
  // build as the index build it belongs to, in one write transaction.
  static bool install(Source source, const QString& build, Status* error);
  // The build id the file records (empty when none) and the newest mark number it
  // ever handed out; read from the attached schema.
  static bool readMarks(Database& index, Source source, QString* build, qint64* newestEver, qint64* waiting,
                        Status* error);
  // Deletes the file's marks up to seq (taken in), in a write transaction of its own.
  static bool clearMarks(Source source, qint64 seq, Status* error);

  // For a whole-file copy of a table: the copy records no index build (a shared copy
  // keeps its triggers, so the index is built again and then follows it); a work
  // table's copy loses the triggers and marks too.
  static bool forget(Database& copy, bool keepTriggers, Status* error);

  // Attaches every covered file read-only to the index's connection.
  static bool attachAll(Database& index, Status* error);
  // Fills temp.quennet_todo with the IDs of the documents marked up to seq[source].
  static bool collectMarked(Database& index, const qint64* upTo, Status* error);

  // Reads the documents whose IDs are in temp.quennet_todo (all documents when
  // all is true), in ID order, calling each for every one; false with the reason.
  static bool readDocuments(Database& index, bool all, const std::function<bool(const fulltext::DocumentText&)>& each,
                            Status* error);
  // Fills temp.quennet_todo with ids.
  static bool setTodo(Database& index, const QVector<qint64>& ids, Status* error);
};

}  // namespace host
