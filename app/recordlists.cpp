#include "app/recordlists.h"

#include "records/catalogue.h"

QList<host::RecordListColumn> recordListColumns(const QString& formFileName) {
  if (formFileName.compare(QStringLiteral("XavDesk.FDL"), Qt::CaseInsensitive) != 0) return {};
  auto field = [](const char* header, const char* name) {
    return host::RecordListColumn{QString::fromLatin1(header), {QString::fromLatin1(name)}, {}, {}, {}};
  };
  auto detail = [](const char* header, const QString& table, const char* name) {
    return host::RecordListColumn{QString::fromLatin1(header), {QString::fromLatin1(name)}, {}, {}, table};
  };
  return {
      field("ID", "ID"),
      // The form shows the date as its three parts with "/" between; sorted, it goes
      // by year, then month, then day.
      {QStringLiteral("Date"),
       {QStringLiteral("DateMon"), QStringLiteral("DateDay"), QStringLiteral("DateYear")},
       QStringLiteral("/"),
       {QStringLiteral("DateYear"), QStringLiteral("DateMon"), QStringLiteral("DateDay")},
       {}},
      field("Item Type", "ItemType"),
      field("Title", "Title"),
      field("Source", "Source"),
      field("Court", "Court"),
      field("Case Num", "CaseNum"),
      field("Case Name", "CaseName"),
      detail("Manufacturers", records::kManufacturerTable, "MfgAbbrev"),
      detail("Keywords", records::kKeywordTable, "KeyWord"),
      detail("Names", records::kNameTable, "Name"),
  };
}
