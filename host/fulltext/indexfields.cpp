#include "host/fulltext/indexfields.h"

namespace host::fulltext {

const QList<IndexFieldInfo>& indexFields() {
  // Title highest, then the case name, the summary, the three lists, the rest.
  static const QList<IndexFieldInfo> fields{
      {IndexField::Title, "title", 10.0},
      {IndexField::Source, "source", 1.0},
      {IndexField::Publication, "publication", 1.0},
      {IndexField::Court, "court", 1.0},
      {IndexField::CaseNumber, "casenumber", 1.0},
      {IndexField::CaseName, "casename", 6.0},
      {IndexField::Summary, "summary", 4.0},
      {IndexField::SeeAlso, "seealso", 1.0},
      {IndexField::Xrefs, "xrefs", 1.0},
      {IndexField::ItemType, "itemtype", 1.0},
      {IndexField::Manufacturer, "manufacturer", 2.0},
      {IndexField::Keyword, "keyword", 2.0},
      {IndexField::Name, "name", 2.0},
      {IndexField::Volume, "volume", 1.0},
      {IndexField::Issue, "issue", 1.0},
  };
  return fields;
}

FieldSet scopeFields(const QString& scope) {
  const QString name = scope.toLower();
  if (name == QLatin1String("title")) return fieldBit(IndexField::Title);
  if (name == QLatin1String("source")) return fieldBit(IndexField::Source);
  if (name == QLatin1String("publication")) return fieldBit(IndexField::Publication);
  if (name == QLatin1String("court")) return fieldBit(IndexField::Court);
  if (name == QLatin1String("case")) return fieldBit(IndexField::CaseNumber) | fieldBit(IndexField::CaseName);
  if (name == QLatin1String("summary")) return fieldBit(IndexField::Summary);
  if (name == QLatin1String("seealso")) return fieldBit(IndexField::SeeAlso);
  if (name == QLatin1String("xrefs")) return fieldBit(IndexField::Xrefs);
  if (name == QLatin1String("type")) return fieldBit(IndexField::ItemType);
  if (name == QLatin1String("manufacturer")) return fieldBit(IndexField::Manufacturer);
  if (name == QLatin1String("keyword")) return fieldBit(IndexField::Keyword);
  if (name == QLatin1String("name")) return fieldBit(IndexField::Name);
  return 0;
}

const CatalogueSource& catalogueSource() {
  static const CatalogueSource source = [] {
    CatalogueSource s;
    s.mainTable = QStringLiteral("TAVOMAIN.DB");
    s.keyField = QStringLiteral("ID");
    s.mainFields = QList<QStringList>(kIndexFieldCount);
    auto put = [&](IndexField field, const char* name) {
      s.mainFields[static_cast<int>(field)] = {QString::fromLatin1(name)};
    };
    put(IndexField::Title, "Title");
    put(IndexField::Source, "Source");
    put(IndexField::Publication, "PubName");
    put(IndexField::Court, "Court");
    put(IndexField::CaseNumber, "CaseNum");
    put(IndexField::CaseName, "CaseName");
    put(IndexField::Summary, "Summary");
    put(IndexField::SeeAlso, "SeeAlso");
    put(IndexField::Xrefs, "Xrefs");
    put(IndexField::ItemType, "ItemType");
    put(IndexField::Volume, "VolumeNum");
    put(IndexField::Issue, "IssueNum");
    s.manufacturerTable = QStringLiteral("TAVOMANU.DB");
    s.manufacturerField = QStringLiteral("MfgAbbrev");
    s.keywordTable = QStringLiteral("TAVOKEYS.DB");
    s.keywordField = QStringLiteral("KeyWord");
    s.nameTable = QStringLiteral("TAVONAME.DB");
    s.nameField = QStringLiteral("Name");
    s.manufacturerList = QStringLiteral("MANULIST.DB");
    s.listCodeField = QStringLiteral("ManuAbbrev");
    s.listNameField = QStringLiteral("ManuName");
    s.monthField = QStringLiteral("DateMon");
    s.dayField = QStringLiteral("DateDay");
    s.yearField = QStringLiteral("DateYear");
    return s;
  }();
  return source;
}

}  // namespace host::fulltext
