#pragma once
// The fields of a document that the full-text index holds, one index column each,
// and where each comes from in the catalogue: the main table's text fields, the
// three detail lists, and the manufacturers' names from their lookup list. The
// scope names a query may use ("title:", "case:") and the weight each field gives a
// match in the ranking (title highest, then case name, summary, the lists, the rest)
// are fixed here, once, for every store.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace host::fulltext {

enum class IndexField {
  Title,
  Source,
  Publication,
  Court,
  CaseNumber,
  CaseName,
  Summary,
  SeeAlso,
  Xrefs,
  ItemType,
  Manufacturer,  // each code of the document, and that manufacturer's name in the list
  Keyword,
  Name,
  Volume,
  Issue,
};
constexpr int kIndexFieldCount = 15;

// A set of fields, one bit each (1 << IndexField).
using FieldSet = quint32;
constexpr FieldSet kAllFields = (1u << kIndexFieldCount) - 1;
constexpr FieldSet fieldBit(IndexField field) { return 1u << static_cast<int>(field); }

struct IndexFieldInfo {
  IndexField field;
  const char* column;  // the index column's name ("title")
  double weight;       // its weight in the ranking
};

// Every field, in IndexField order.
const QList<IndexFieldInfo>& indexFields();

// The fields a scope name stands for ("case" -> case number and case name); 0 when
// the name is no field scope. Case is ignored.
FieldSet scopeFields(const QString& scope);

// Where the index reads its fields in the catalogue.
struct CatalogueSource {
  QString mainTable;  // "TAVOMAIN.DB", keyed by "ID"
  QString keyField;   // "ID"
  // Main-table fields by IndexField; an empty name is a field filled from a detail list.
  QList<QStringList> mainFields;                           // per IndexField: the main-table fields joined into it
  QString manufacturerTable, manufacturerField;            // "TAVOMANU.DB", "MfgAbbrev"
  QString keywordTable, keywordField;                      // "TAVOKEYS.DB", "KeyWord"
  QString nameTable, nameField;                            // "TAVONAME.DB", "Name"
  QString manufacturerList, listCodeField, listNameField;  // "MANULIST.DB", "ManuAbbrev", "ManuName"
  QString monthField, dayField, yearField;                 // the date's parts
};

// The catalogue's tables as this system lays them out.
const CatalogueSource& catalogueSource();

}  // namespace host::fulltext
