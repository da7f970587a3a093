#pragma once
// Making a folder catalogue's tables and filling them fast, for `quennet init`: the
// folder store's own way in, for tables that nobody else has open yet (a catalogue
// being made in its staging folder). Other code adds records through tCursor or the
// store's table writer.
//
// FolderBulkWriter writes many records into one table file quickly: one transaction,
// no journal and no sync while it fills, one prepared INSERT of every field. Values
// are bound by position (from 1) and not checked against the fields: the caller
// gives values that fit. A false return keeps the reason in *error.

#include <QString>
#include <memory>
#include <string>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host {

// Creates an empty table file with this structure at path (none may exist there).
bool createFolderTable(const QString& path, const TableStructure& structure, Status* error);

class FolderBulkWriter {
 public:
  FolderBulkWriter();
  ~FolderBulkWriter();
  FolderBulkWriter(const FolderBulkWriter&) = delete;
  FolderBulkWriter& operator=(const FolderBulkWriter&) = delete;

  bool open(const QString& path, int fieldCount, Status* error);
  // Empty text binds blank (null). The std::string must live until insert().
  void bindText(int position, const std::string& text);
  void bindText(int position, const QString& text);
  void bindNumber(int position, qint64 number);
  // Inserts the bound record; false when the table refuses it.
  bool insert(Status* error);
  bool commit(Status* error);

 private:
  class Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace host
