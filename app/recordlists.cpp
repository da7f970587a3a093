#include "app/recordlists.h"

#include "records/catalogue.h"

QList<host::RecordListColumn> recordListColumns(const QString& formFileName) {
  if (formFileName.compare(QStringLiteral("XavDesk.FDL"), Qt::CaseInsensitive) != 0) return {};
  auto field = [](const char* header, const char* name, int width) {
    return host::RecordListColumn{
        QString::fromLatin1(header), {QString::fromLatin1(name)}, {}, {}, {}, width, {}, {}, {}};
  };
  auto detail = [](const char* header, const QString& table, const char* name, int width) {
    return host::RecordListColumn{
        QString::fromLatin1(header), {QString::fromLatin1(name)}, {}, {}, table, width, {}, {}, {}};
  };
  // The manufacturers' names beside their codes, from the manufacturer list.
  host::RecordListColumn manufacturerNames =
      detail("Manufacturer names", records::kManufacturerTable, "MfgAbbrev", 220);
  manufacturerNames.namesTable = records::kManufacturerList;
  manufacturerNames.namesValueField = QStringLiteral("ManuAbbrev");
  manufacturerNames.namesField = QStringLiteral("ManuName");
  return {
      field("ID", "ID", 64),
      // The form shows the date as its three parts with "/" between; sorted, it goes
      // by year, then month, then day.
      {QStringLiteral("Date"),
       {QStringLiteral("DateMon"), QStringLiteral("DateDay"), QStringLiteral("DateYear")},
       QStringLiteral("/"),
       {QStringLiteral("DateYear"), QStringLiteral("DateMon"), QStringLiteral("DateDay")},
       {},
       84,
       {},
       {},
       {}},
      field("Item Type", "ItemType", 170),
      field("Title", "Title", 300),
      field("Source", "Source", 190),
      field("Court", "Court", 190),
      field("Case Num", "CaseNum", 110),
      field("Case Name", "CaseName", 220),
      detail("Manufacturers", records::kManufacturerTable, "MfgAbbrev", 110),
      manufacturerNames,
      detail("Keywords", records::kKeywordTable, "KeyWord", 240),
      detail("Names", records::kNameTable, "Name", 220),
  };
}
