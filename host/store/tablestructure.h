#pragma once
// The declared structure of a table: its fields in order, with type and size, and
// its key. Every table file keeps its structure beside its records, so a copy of the
// file is a usable table with the same structure and key.

#include <QList>
#include <QString>
#include <QVariant>

#include "host/status.h"

namespace host {

enum class FieldType {
  Alpha,        // text of at most `size` characters (code points)
  Short,        // 16-bit signed integer
  LongInteger,  // 32-bit signed integer
};

struct FieldDef {
  QString name;
  FieldType type = FieldType::Alpha;
  int size = 0;  // characters, for Alpha; 0 otherwise
};

// How a table orders and finds its records.
enum class KeyKind {
  None,    // records keep the order in which they were added
  Unique,  // the first keyFieldCount fields are the key: unique, never blank, records in key order
  Index,   // the first keyFieldCount fields are indexed for locate; order as added; duplicates allowed
};

struct TableStructure {
  QList<FieldDef> fields;
  KeyKind keyKind = KeyKind::None;
  int keyFieldCount = 0;

  // The field's position from 0, matched without regard to case; -1 when absent.
  int fieldIndex(const QString& name) const;

  // Checks that `value` may be stored in field `index`. A blank value (null or "")
  // is always allowed here; the key's "never blank" rule is the cursor's to check.
  // Returns a Status with a clear reason ("Title: 151 characters, at most 150 fit").
  Status checkValue(int index, const QVariant& value) const;

  // The value as it is stored: null for blank, qint64 for numbers, QString for text.
  // Call only after checkValue succeeded.
  QVariant storedValue(int index, const QVariant& value) const;
};

QString fieldTypeName(FieldType type);  // "Alpha", "Short", "Long Integer"

// The structure a query answer takes when it replaces a table that exists: the
// answer's fields, with the replaced table's key when that table has the same fields
// (names without regard to case, types, sizes), so a work table that answers are
// written into keeps the key and index it was made with; a table of other fields is
// replaced by the answer's own structure.
TableStructure answerStructure(const TableStructure& answer, const TableStructure& replaced);

// How every store writes a table's structure down: a field type as "A", "S" or "I",
// a key kind as "none", "unique" or "index". An unknown code reads as Alpha / none.
QString fieldTypeCode(FieldType type);
FieldType fieldTypeFromCode(const QString& code);
QString keyKindCode(KeyKind kind);
KeyKind keyKindFromCode(const QString& code);

}  // namespace host
