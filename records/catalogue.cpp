#include "records/catalogue.h"

#include <QFile>

namespace records {

namespace {

using host::FieldDef;
using host::FieldType;
using host::KeyKind;
using host::TableStructure;

FieldDef alpha(const QString& name, int size) { return {name, FieldType::Alpha, size}; }
FieldDef shortField(const QString& name) { return {name, FieldType::Short, 0}; }
FieldDef longInteger(const QString& name) { return {name, FieldType::LongInteger, 0}; }

// A keyed table is keyed on its first field alone, so the order of fields matters: moving ID from
// the front of a list would change the key. KeyKind::None gives a key field count of 0.
TableStructure structure(QList<FieldDef> fields, KeyKind keyKind) {
  TableStructure result;
  result.fields = std::move(fields);
  result.keyKind = keyKind;
  result.keyFieldCount = keyKind == KeyKind::None ? 0 : 1;
  return result;
}

// A table of one field, ID, as the work tables that carry found documents have it.
TableStructure idTable(KeyKind keyKind) { return structure({longInteger(QStringLiteral("ID"))}, keyKind); }

// A detail table: the document's ID, then one entry; found by ID, many entries each.
TableStructure detailTable(const QString& entryField, int size) {
  return structure({longInteger(QStringLiteral("ID")), alpha(entryField, size)}, KeyKind::Index);
}

bool fitsField(const QString& path, const QString& entry, const FieldDef& field, QString* error) {
  if (entry.size() <= field.size) return true;
  if (error) {
    *error = QStringLiteral("%1: \"%2\" has %3 characters, at most %4 fit in %5")
                 .arg(path, entry)
                 .arg(entry.size())
                 .arg(field.size)
                 .arg(field.name);
  }
  return false;
}

// Reads one entry a line; a tab on the line starts the entry's second field (a
// manufacturer's name), kept in *seconds when given.
bool readList(const QString& path, const TableStructure& table, QStringList* entries, QStringList* seconds,
              QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
    return false;
  }
  QStringList result;
  QStringList secondResult;
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (QByteArray line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    const QString text = QString::fromUtf8(line);
    const QString entry = seconds ? text.section(QLatin1Char('\t'), 0, 0) : text;
    const QString second = seconds ? text.section(QLatin1Char('\t'), 1).trimmed() : QString();
    if (!fitsField(path, entry, table.fields.first(), error)) return false;
    if (seconds && !fitsField(path, second, table.fields.value(1), error)) return false;
    result << entry;
    secondResult << second;
  }
  *entries = result;
  if (seconds) *seconds = secondResult;
  return true;
}

}  // namespace

// The main, candidate and print tables all take their fields from here, so a change reaches all
// three.
QList<FieldDef> mainTableFields() {
  return {
      longInteger(QStringLiteral("ID")),      alpha(QStringLiteral("ItemType"), 40),
      shortField(QStringLiteral("DateMon")),  shortField(QStringLiteral("DateDay")),
      shortField(QStringLiteral("DateYear")), alpha(QStringLiteral("Title"), 150),
      alpha(QStringLiteral("Source"), 100),   alpha(QStringLiteral("Court"), 100),
      alpha(QStringLiteral("CaseNum"), 25),   alpha(QStringLiteral("CaseName"), 100),
      alpha(QStringLiteral("PubName"), 100),  alpha(QStringLiteral("VolumeNum"), 25),
      alpha(QStringLiteral("IssueNum"), 25),  alpha(QStringLiteral("SeeAlso"), 250),
      alpha(QStringLiteral("Summary"), 250),  alpha(QStringLiteral("Xrefs"), 100),
  };
}

TableStructure mainTableStructure() { return structure(mainTableFields(), KeyKind::Unique); }

QList<TableDefinition> catalogueTables() {
  return {
      {kMainTable, mainTableStructure()},
      {kManufacturerTable, detailTable(QStringLiteral("MfgAbbrev"), 2)},
      {kKeywordTable, detailTable(QStringLiteral("KeyWord"), 40)},
      {kNameTable, detailTable(QStringLiteral("Name"), 50)},
      {kManufacturerList,
       structure({alpha(QStringLiteral("ManuAbbrev"), 2), alpha(QStringLiteral("ManuName"), 45)}, KeyKind::Unique)},
      {kKeywordList, structure({alpha(QStringLiteral("KeyWord"), 40)}, KeyKind::Unique)},
      {kItemTypeList, structure({alpha(QStringLiteral("ItemType"), 40)}, KeyKind::Unique)},
      // The counter holds any 32-bit value, the type of the ID it hands out.
      {kCounterTable, structure({longInteger(QStringLiteral("SequenceNo"))}, KeyKind::None)},
  };
}

QList<TableDefinition> workTableTemplates() {
  return {
      {kCandidateTable, mainTableStructure()},
      {kAnswerTable, idTable(KeyKind::None)},
      {kHitTable, idTable(KeyKind::Index)},
      {kPassTable, idTable(KeyKind::Index)},
      {kPrintTable, structure(mainTableFields(), KeyKind::None)},
  };
}

// Upper-casing comes before the suffix test, so "tavomain" and "TavoMain.db" both become
// "TAVOMAIN.DB". A name with an alias in front, such as ":PRIV:SrchHits.DB", matches nothing.
// definition may be null when only the answer counts.
bool findTableDefinition(const QString& fileName, TableDefinition* definition) {
  QString wanted = fileName.toUpper();
  if (!wanted.endsWith(QStringLiteral(".DB"))) wanted += QStringLiteral(".DB");
  for (const QList<TableDefinition>& group : {catalogueTables(), workTableTemplates()}) {
    for (const TableDefinition& table : group) {
      if (table.fileName == wanted) {
        // Copied out, because the lists searched are temporaries that end with the loop.
        if (definition) *definition = table;
        return true;
      }
    }
  }
  return false;
}

bool readSeedLists(const QString& folder, SeedLists* lists, QString* error) {
  const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  // Each list is checked against the first field of the table it seeds.
  struct Source {
    QString file;
    QString table;
    QStringList* entries;
    QStringList* seconds;  // the second field's values, for a list of two fields
  };
  SeedLists result;
  const Source sources[] = {
      {QStringLiteral("itemtypes.txt"), kItemTypeList, &result.itemTypes, nullptr},
      {QStringLiteral("keywords.txt"), kKeywordList, &result.keywords, nullptr},
      {QStringLiteral("manufacturers.txt"), kManufacturerList, &result.manufacturerCodes, &result.manufacturerNames},
  };
  for (const Source& source : sources) {
    TableDefinition table;
    findTableDefinition(source.table, &table);
    if (!readList(base + source.file, table.structure, source.entries, source.seconds, error)) return false;
  }
  *lists = result;
  return true;
}

}  // namespace records
