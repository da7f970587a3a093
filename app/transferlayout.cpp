#include "app/transferlayout.h"

#include "records/catalogue.h"

host::CatalogueLayout catalogueLayout() {
  host::CatalogueLayout layout;
  layout.mainTable = records::kMainTable;
  // The lists hold their values in upper case, as their editors store them.
  const host::LookupList manufacturers{records::kManufacturerList, QStringLiteral("ManuAbbrev"), true,
                                       QStringLiteral("ManuName")};
  const host::LookupList keywords{records::kKeywordList, QStringLiteral("KeyWord"), true, {}};
  layout.details = {
      {QStringLiteral("Manufacturers"), records::kManufacturerTable, QStringLiteral("MfgAbbrev"), manufacturers,
       QStringLiteral("Manufacturer names"), QStringLiteral("ManuName")},
      {QStringLiteral("Keywords"), records::kKeywordTable, QStringLiteral("KeyWord"), keywords, {}, {}},
      {QStringLiteral("Names"), records::kNameTable, QStringLiteral("Name"), {}, {}, {}},
  };
  layout.lookupField = QStringLiteral("ItemType");
  layout.lookupFieldList = {records::kItemTypeList, QStringLiteral("ItemType"), true, {}};
  layout.oneLineFields = records::oneLineMainFields();
  layout.counterTable = records::kCounterTable;
  layout.counterField = QStringLiteral("SequenceNo");
  layout.monthField = QStringLiteral("DateMon");
  layout.dayField = QStringLiteral("DateDay");
  layout.yearField = QStringLiteral("DateYear");
  return layout;
}

QStringList catalogueTableNames() {
  QStringList names;
  for (const records::TableDefinition& table : records::catalogueTables()) names << table.fileName;
  return names;
}
