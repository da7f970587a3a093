#pragma once
// Whole-table operations by name: copy, emptiness, existence, creation.

#include <QString>

#include "host/status.h"
#include "host/tables/tablestructure.h"

namespace host {

class Table {
 public:
  explicit Table(QString name) : name_(std::move(name)) {}

  // Copies this table whole (structure, key, records) onto target, replacing a
  // target that exists. The target is never left half-written: it is either the
  // old target or the complete copy. False when this table is missing or the target
  // cannot be written.
  bool copy(const QString& targetName);
  // True when the table holds no record. False when it holds one, and also when it
  // cannot be told (a missing or unreadable table): lastError() then says why, so a
  // failure is never taken for "no records".
  bool isEmpty();
  bool exists() const;
  // Creates the table with this structure; false when it exists already.
  bool create(const TableStructure& structure);
  // Reads the structure; false when the table is missing or damaged.
  bool structure(TableStructure* out);

  Status lastError() const { return error_; }

 private:
  QString name_;
  Status error_;
};

}  // namespace host
