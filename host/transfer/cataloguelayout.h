#pragma once
// CatalogueLayout: what the transfer code (export, import) needs to know of a
// catalogue's tables, handed in by the executable, since the host knows no module:
// the main table with its key, the detail tables whose values stand beside each
// record as one column each, the lookup lists that values are checked against, the
// counter that hands out new keys, and the date fields. The main table's own fields,
// their order, types and sizes are read from the table itself.

#include <QList>
#include <QString>
#include <QStringList>

namespace host {

// A lookup list: the table and the field whose values are the known ones.
struct LookupList {
  QString table;  // "" = no list
  QString field;
  bool upperCase = false;  // the list holds its values in upper case; values added are
  // A field of the list with each value's name ("Dow Corning" for "DC"): a value an
  // import gives by that name is stored as the list's value. "" = none.
  QString nameField;
  bool isSet() const { return !table.isEmpty(); }
};

// A detail table shown as one column: every value of field that belongs to a record,
// in the detail table's record order, joined by "; ".
struct DetailColumn {
  QString header;  // "Manufacturers"
  QString table;   // "TAVOMANU.DB"; linked to the main table by the key field's name
  QString field;   // "MfgAbbrev"
  LookupList lookup;
  // An export writes beside the column one of the names its values have in the
  // lookup list (namesField of the list's record, "ManuName"), under namesHeader
  // ("Manufacturer names"); an import leaves such a column out. "" for none.
  QString namesHeader;
  QString namesField;
};

struct CatalogueLayout {
  QString mainTable;  // keyed uniquely by its first field, a Long Integer
  QList<DetailColumn> details;
  // Main-table fields whose values the lookup list should know ("ItemType").
  QString lookupField;
  LookupList lookupFieldList;
  // Main-table text fields that take a single line, as the record form shows them; the
  // lookup field and every detail value (list entries) take a single line too.
  QStringList oneLineFields;
  // The counter: one record whose field holds the next key to hand out; its record
  // lock is what makes taking numbers one step for every user.
  QString counterTable;
  QString counterField;
  // The three date-part fields (month, day, year), for a single "Date" column.
  QString monthField;
  QString dayField;
  QString yearField;
};

}  // namespace host
