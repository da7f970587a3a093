// Export of the catalogue, or of a search's hits, to CSV and XLSX, read back by
// Python's csv module and openpyxl: every value as stored, formula-like text kept
// from running, the facts of what produced the rows, and no file from an export
// that was cancelled.

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "app/transferlayout.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/transfer/exporter.h"
#include "host/transfer/lastsearch.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

const QStringList kHeader = {"ID",       "ItemType", "DateMon", "DateDay",  "DateYear",      "Title",
                             "Source",   "Court",    "CaseNum", "CaseName", "PubName",       "VolumeNum",
                             "IssueNum", "SeeAlso",  "Summary", "Xrefs",    "Manufacturers", "Manufacturer names",
                             "Keywords", "Names"};

// The names a new catalogue's manufacturer list gives the codes the documents carry.
QString manufacturerNames(const QStringList& codes) {
  static const QHash<QString, QString> names = {
      {"BX", "Baxter Healthcare"}, {"DC", "Dow Corning"}, {"MG", "McGhan Medical"}};
  QStringList shown;
  for (const QString& code : codes) shown << names.value(code, code);
  return shown.join(QStringLiteral("; "));
}

// A document as the CSV export writes it: numbers as decimal text, blank empty, text
// that a spreadsheet would run as a formula after an apostrophe.
QStringList csvRow(const Document& document) {
  QStringList row;
  auto guarded = [](const QString& text) {
    QString rest = text;
    while (rest.startsWith(QLatin1Char('\''))) rest.remove(0, 1);
    const bool formula = !rest.isEmpty() && QStringLiteral("=+-@").contains(rest.front());
    return formula ? QLatin1Char('\'') + text : text;
  };
  for (const QVariant& value : document.fields)
    row << (value.typeId() == QMetaType::QString ? guarded(value.toString()) : value.toString());
  row << document.manufacturers.join(QStringLiteral("; ")) << manufacturerNames(document.manufacturers);
  for (const QStringList* values : {&document.keywords, &document.names})
    row << guarded(values->join(QStringLiteral("; ")));
  return row;
}

// A value that is not JSON text comes out empty, so this suits CSV rows and name lists but not
// number cells.
QStringList texts(const QJsonArray& array) {
  QStringList result;
  for (const QJsonValue& value : array) result << value.toString();
  return result;
}

class ExportTest : public TransferTest {
 protected:
  // An empty selection stands for the whole catalogue. lastError_ changes only on failure and
  // keeps its old text after a success, whereas cancelled_ is set by each call.
  bool exportTo(const QString& file, const host::ExportSelection& selection = {},
                const host::Exporter::Progress& progress = {}) {
    host::Exporter exporter(catalogueLayout());
    const bool ok = exporter.run(file, host::Exporter::formatOf(file), selection, progress);
    if (!ok) lastError_ = exporter.lastError().message();
    cancelled_ = exporter.cancelled();
    return ok;
  }
  // The hit table as a search leaves it, holding ids.
  void leaveHits(const QList<qint64>& ids) {
    // Starts from a copy of the catalogue's own SRCHHITS.DB, which supplies the columns. With no
    // ids nothing more is added, and the result is an empty hit table.
    ASSERT_TRUE(host::Table(QStringLiteral("SRCHHITS.DB")).copy(QStringLiteral(":PRIV:SrchHits.DB")));
    host::tCursor hits;
    ASSERT_TRUE(hits.open(QStringLiteral(":PRIV:SrchHits.DB")) && hits.edit());
    // Each ID goes into the first field. A failed ASSERT here ends only this helper, and the
    // calling test goes on with the failure recorded.
    for (qint64 id : ids) ASSERT_TRUE(hits.insertRecord() && hits.setFieldValue(1, id) && hits.updateRecord());
  }
  QString lastError_;
  bool cancelled_ = false;
};

TEST_F(ExportTest, CsvHoldsEveryFieldAsStoredWithItsDetailsAndAByteOrderMark) {
  addDocuments(awkwardDocuments());
  const QString file = path(QStringLiteral("all.csv"));
  ASSERT_TRUE(exportTo(file)) << lastError_.toStdString();

  const QJsonObject read = readBack(QStringLiteral("csv"), file);
  EXPECT_TRUE(read.value(QStringLiteral("bom")).toBool());
  const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
  // The header and three documents.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(texts(rows[0].toArray()), kHeader);
  const QList<Document> documents = awkwardDocuments();
  for (int i = 0; i < documents.size(); ++i)
    EXPECT_EQ(texts(rows[i + 1].toArray()), csvRow(documents[i])) << "row " << i + 1;

  // Records end in CR LF; a line break inside a value is kept as it was stored.
  const QByteArray bytes = fileBytes(file);
  EXPECT_TRUE(bytes.contains("\"Line one\nLine two\""));
  // The end of the header, its CR LF and the ID of the first document in one piece, so nothing can
  // stand between the header and the first record.
  EXPECT_TRUE(bytes.contains(",Keywords,Names\r\n1,"));

  // The same documents in a folder catalogue export the same bytes.
  if (!onServerStore()) return;
  useCatalogue(makeFolderCatalogue());
  addDocuments(awkwardDocuments());
  const QString fromFolder = path(QStringLiteral("folder.csv"));
  ASSERT_TRUE(exportTo(fromFolder)) << lastError_.toStdString();
  // Only the CSV files are compared: the .search.txt files name their catalogue and so differ
  // between a server and a folder.
  EXPECT_EQ(fileBytes(fromFolder), bytes);
}

TEST_F(ExportTest, XlsxKeepsNumbersAsNumbersAndFormulaLikeTextAsText) {
  addDocuments(awkwardDocuments());
  const QString file = path(QStringLiteral("all.xlsx"));
  ASSERT_TRUE(exportTo(file)) << lastError_.toStdString();

  const QJsonObject read = readBack(QStringLiteral("xlsx"), file);
  EXPECT_EQ(texts(read.value(QStringLiteral("sheets")).toArray()), (QStringList{"Documents", "Search"}));
  const QJsonArray rows = read.value(QStringLiteral("Documents")).toArray();
  ASSERT_EQ(rows.size(), 4);
  QStringList header;
  for (const QJsonValue& cell : rows[0].toArray()) header << cell[QStringLiteral("v")].toString();
  EXPECT_EQ(header, kHeader);

  const QList<Document> documents = awkwardDocuments();
  for (int r = 0; r < documents.size(); ++r) {
    const QJsonArray cells = rows[r + 1].toArray();
    const Document& document = documents[r];
    for (int c = 0; c < document.fields.size(); ++c) {
      const QJsonObject cell = cells[c].toObject();
      const QVariant& value = document.fields[c];
      SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r + 1).arg(kHeader[c]).toStdString());
      if (value.isNull()) {
        EXPECT_TRUE(cell[QStringLiteral("v")].isNull());
      } else if (value.typeId() == QMetaType::LongLong) {
        EXPECT_EQ(cell[QStringLiteral("t")].toString(), QStringLiteral("n"));
        EXPECT_EQ(cell[QStringLiteral("v")].toInteger(), value.toLongLong());
      } else {
        EXPECT_EQ(cell[QStringLiteral("t")].toString(), QStringLiteral("s"));  // never "f", a formula
        EXPECT_EQ(cell[QStringLiteral("v")].toString(), value.toString());
      }
    }
    const QString details[] = {document.manufacturers.join(QStringLiteral("; ")),
                               manufacturerNames(document.manufacturers), document.keywords.join(QStringLiteral("; ")),
                               document.names.join(QStringLiteral("; "))};
    for (int d = 0; d < 4; ++d) {
      const QJsonValue v = cells[16 + d].toObject()[QStringLiteral("v")];
      EXPECT_EQ(v.isNull() ? QString() : v.toString(), details[d]);
    }
  }
}

TEST_F(ExportTest, HitsOfASearchCarryTheCriteriaTypedTheTimeUserFolderAndCount) {
  addDocuments(awkwardDocuments());
  // Records the criteria as a search would, with a count of 2 to match the two hits left next.
  ASSERT_TRUE(host::LastSearch::save({{QStringLiteral("DocumentTitle"), QStringLiteral("..SAID..")},
                                      {QStringLiteral("StartYear"), QStringLiteral("1990")}},
                                     2));
  leaveHits({1, 7});
  host::ExportSelection hits;
  host::Status status;
  ASSERT_TRUE(host::ExportSelection::fromHitTable(QStringLiteral(":PRIV:SrchHits.DB"), &hits, &status));

  const QString book = path(QStringLiteral("hits.xlsx"));
  ASSERT_TRUE(exportTo(book, hits)) << lastError_.toStdString();
  const QJsonObject read = readBack(QStringLiteral("xlsx"), book);
  const QJsonArray documents = read.value(QStringLiteral("Documents")).toArray();
  ASSERT_EQ(documents.size(), 3);
  EXPECT_EQ(documents[1].toArray()[0][QStringLiteral("v")].toInt(), 1);
  EXPECT_EQ(documents[2].toArray()[0][QStringLiteral("v")].toInt(), 7);
  QMap<QString, QString> facts;
  QStringList labels;
  for (const QJsonValue& row : read.value(QStringLiteral("Search")).toArray()) {
    const QString label = row.toArray()[0][QStringLiteral("v")].toString();
    // A row with a single cell, such as a heading, has no second one to read, so the size is
    // checked first.
    const QJsonValue value = row.toArray().size() > 1 ? row.toArray()[1][QStringLiteral("v")] : QJsonValue();
    labels << label;
    // toString of a JSON number is empty, so counts are turned into text through toInteger.
    facts[label] = value.isDouble() ? QString::number(value.toInteger()) : value.toString();
  }
  EXPECT_EQ(facts[QStringLiteral("Documents")], QStringLiteral("2"));
  EXPECT_EQ(facts[QStringLiteral("View")], QStringLiteral("The documents found by the last search"));
  if (onServerStore()) {
    EXPECT_EQ(facts[QStringLiteral("Catalogue on a server")],
              catalogue_ + QStringLiteral(", schema ") + qEnvironmentVariable("QUENNET_SCHEMA"));
  } else {
    EXPECT_EQ(facts[QStringLiteral("Catalogue folder")], QDir::toNativeSeparators(catalogue_));
  }
  EXPECT_FALSE(facts[QStringLiteral("User")].isEmpty());
  // The time itself cannot be foretold, so only its form is checked.
  EXPECT_TRUE(
      QDateTime::fromString(facts[QStringLiteral("Exported")], QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
  EXPECT_EQ(facts[QStringLiteral("DocumentTitle")], QStringLiteral("..SAID.."));
  EXPECT_EQ(facts[QStringLiteral("StartYear")], QStringLiteral("1990"));
  // The heading must come directly before the first criterion: its place plus one is the place of
  // DocumentTitle.
  EXPECT_EQ(labels.indexOf(QStringLiteral("Criteria typed in FINDER")) + 1,
            labels.indexOf(QStringLiteral("DocumentTitle")));

  // The CSV export says the same in its sidecar file.
  const QString csv = path(QStringLiteral("hits.csv"));
  ASSERT_TRUE(exportTo(csv, hits));
  // The extra file is named after the whole CSV name, here hits.csv.search.txt.
  const QString side = QString::fromUtf8(fileBytes(csv + QStringLiteral(".search.txt")));
  EXPECT_TRUE(side.startsWith(QStringLiteral("Documents: 2\nExported: "))) << side.toStdString();
  EXPECT_TRUE(side.contains(QStringLiteral("\nView: The documents found by the last search\n")));
  EXPECT_TRUE(
      side.contains(QStringLiteral("\nCriteria typed in FINDER:\n  DocumentTitle: ..SAID..\n  StartYear: 1990\n")));
  EXPECT_EQ(readBack(QStringLiteral("csv"), csv).value(QStringLiteral("rows")).toArray().size(), 3);

  // The same user's hits in another catalogue (on a server: from the same folder)
  // were not found by that search.
  useCatalogue(makeCatalogue(QStringLiteral("other")));
  addDocuments(awkwardDocuments());
  // Same user, same IDs and the criteria of the first search still saved: only the catalogue
  // differs, so that alone must keep them out.
  leaveHits({1, 7});
  ASSERT_TRUE(host::ExportSelection::fromHitTable(QStringLiteral(":PRIV:SrchHits.DB"), &hits, &status));
  // Writes over hits.csv and its .search.txt from the first export, so a file left standing would
  // still show ..SAID.. and fail the checks below.
  ASSERT_TRUE(exportTo(csv, hits));
  const QString elsewhere = QString::fromUtf8(fileBytes(csv + QStringLiteral(".search.txt")));
  EXPECT_TRUE(elsewhere.contains(QStringLiteral("\nCriteria typed in FINDER: not recorded\n")))
      << elsewhere.toStdString();
  EXPECT_FALSE(elsewhere.contains(QStringLiteral("..SAID..")));
}

TEST_F(ExportTest, TheWholeCatalogueSaysSoAndAnEmptyHitTableExportsNoRow) {
  addDocuments(awkwardDocuments());
  const QString csv = path(QStringLiteral("all.csv"));
  ASSERT_TRUE(exportTo(csv));
  const QString side = QString::fromUtf8(fileBytes(csv + QStringLiteral(".search.txt")));
  EXPECT_TRUE(side.contains(QStringLiteral("Documents: 3\n")));
  EXPECT_TRUE(side.contains(QStringLiteral("View: The whole catalogue\n")));
  EXPECT_FALSE(side.contains(QStringLiteral("Criteria")));

  leaveHits({});
  host::ExportSelection none;
  host::Status status;
  ASSERT_TRUE(host::ExportSelection::fromHitTable(QStringLiteral(":PRIV:SrchHits.DB"), &none, &status));
  ASSERT_TRUE(exportTo(csv, none));
  // Only the header is left. Had the empty hit table been taken for no selection at all, the whole
  // catalogue would come out and there would be 4 rows.
  EXPECT_EQ(readBack(QStringLiteral("csv"), csv).value(QStringLiteral("rows")).toArray().size(), 1);
}

TEST_F(ExportTest, ACancelledExportLeavesNoFileAndKeepsTheOldOne) {
  // More than two blocks of 500, so the export is far from done when progress is first reported.
  addNumberedDocuments(1200);
  for (const QString& name : {QStringLiteral("old.csv"), QStringLiteral("old.xlsx")}) {
    const QString file = path(name);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QList<qint64> heard;
    EXPECT_FALSE(exportTo(file, {}, [&](qint64 done, qint64 total) {
      heard << done << total;
      // Returning false is what asks the exporter to stop.
      return false;
    }));
    EXPECT_TRUE(cancelled_);
    // A single call, at 500 of 1200 documents: after the refusal the callback must not be called
    // again.
    EXPECT_EQ(heard, (QList<qint64>{500, 1200}));
    EXPECT_EQ(fileBytes(file), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".search.txt")));
  }
  // The two old files are all that remains, so no partly written file is left beside them under
  // another name.
  EXPECT_EQ(QDir(root_.path()).entryList(QDir::Files), (QStringList{"old.csv", "old.xlsx"}));
}

// The rows reach the workbook in blocks built on another thread: they must land in
// order, and a cell the format cannot hold (over 32 767 characters) must fail the
// export with its place named, however many rows are still being read.
TEST_F(ExportTest, XlsxRowsKeepTheirOrderAcrossBlocksAndAnOverlongCellFailsTheExport) {
  addNumberedDocuments(1000);
  const QString file = path(QStringLiteral("many.xlsx"));
  ASSERT_TRUE(exportTo(file)) << lastError_.toStdString();
  const QJsonArray rows = readBack(QStringLiteral("xlsx"), file).value(QStringLiteral("Documents")).toArray();
  ASSERT_EQ(rows.size(), 1001);
  for (int id = 1; id <= 1000; ++id) {
    const QJsonArray cells = rows[id].toArray();
    ASSERT_EQ(cells[0][QStringLiteral("v")].toInteger(), id);
    ASSERT_EQ(cells[5][QStringLiteral("v")].toString(), QStringLiteral("Document %1").arg(id));
  }

  Document overlong;
  overlong.fields = QVariantList(16);
  overlong.fields[0] = qint64(0);
  for (int i = 0; i < 1500; ++i)
    overlong.keywords << QStringLiteral("KEYWORD NUMBER %1").arg(i, 5, 10, QLatin1Char('0'));
  addDocuments({overlong});
  const QString failed = path(QStringLiteral("overlong.xlsx"));
  EXPECT_FALSE(exportTo(failed));
  EXPECT_FALSE(cancelled_);
  EXPECT_TRUE(lastError_.startsWith(QStringLiteral("Row 2, column 19: "))) << lastError_.toStdString();
  EXPECT_EQ(QDir(root_.path()).entryList({QStringLiteral("overlong*")}, QDir::Files), QStringList());
}

TEST_F(ExportTest, AMissingDetailTableIsAFailureNotAnEmptyColumn) {
  if (onServerStore()) GTEST_SKIP() << "a case of a removed table file";
  addDocuments(awkwardDocuments());
  // Takes away the keywords table only; the documents themselves can still be read.
  ASSERT_TRUE(QFile::remove(QDir(catalogue_).filePath(QStringLiteral("TAVOKEYS.DB"))));
  const QString file = path(QStringLiteral("all.csv"));
  EXPECT_FALSE(exportTo(file));
  EXPECT_EQ(lastError_, QStringLiteral("Table TAVOKEYS.DB does not exist"));
  // The failure must leave no CSV file, since one with an empty Keywords column would look like a
  // complete export.
  EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
}  // namespace transfer_testing
