// Import of a CSV file into a catalogue: the round trip through export, the checks
// that refuse a row (with its line, column and reason), the numbers rows without an
// ID take from the counter, the Date column, mapping files, the lookup lists, and an
// import that cannot finish leaving the catalogue exactly as it was.

#include <QDir>
#include <QFile>

#include "app/transferlayout.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/tcursor.h"
#include "host/transfer/exporter.h"
#include "host/transfer/importer.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

// Nine columns, counted from 1 in the reports: ID is 1, DateMon 3, DateYear 5, Title 6,
// Manufacturers 7 and Names 9. A full row under this header needs eight commas; a test row with
// fewer is refused for its number of values.
const QByteArray kHeader = "ID,ItemType,DateMon,DateDay,DateYear,Title,Manufacturers,Keywords,Names\r\n";

class ImportTest : public TransferTest {
 protected:
  bool exportAll(const QString& file) {
    host::Exporter exporter(catalogueLayout());
    return exporter.run(file, host::Exporter::Format::Csv, {});
  }
  // Every table of the catalogue a failed import must leave as it was.
  QStringList snapshot() {
    QStringList all;
    for (const char* table : {"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB", "MANULIST.DB", "KEYWORDS.DB",
                              "ITEMTYPE.DB", "AUTONUM.DB"})
      all << QLatin1String(table) << tableLines(QLatin1String(table));
    return all;
  }
  QStringList reportLines() const { return report_.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

TEST_F(ImportTest, ExportImportIntoANewCatalogueAndExportAgainGivesTheSameBytes) {
  addDocuments(awkwardDocuments());
  const QString first = path(QStringLiteral("first.csv"));
  ASSERT_TRUE(exportAll(first));

  // makeCatalogue() also points the session at the new catalogue, so the import fills an empty one
  // and the second export reads that one. Without this step the IDs 1, 2 and 7 would already be
  // taken.
  makeCatalogue(QStringLiteral("second"));
  ASSERT_TRUE(import(first)) << report_.text().toStdString();
  EXPECT_EQ(report_.toImport, 3);
  EXPECT_EQ(counterValue(), 8);  // above the highest ID imported
  const QString second = path(QStringLiteral("second.csv"));
  ASSERT_TRUE(exportAll(second));
  // Comparing bytes rather than records also covers quoting, line ends, the order of rows and the
  // order of the detail values within a cell.
  EXPECT_EQ(fileBytes(second), fileBytes(first));
}

TEST_F(ImportTest, EveryRefusedRowIsReportedWithItsSpreadsheetRowColumnAndReasonAndNothingIsWritten) {
  addDocuments({{{QVariant::fromValue<qint64>(5), QStringLiteral("PLEADINGS")}, {}, {}, {}}});
  const QByteArray rows = kHeader +
                          "1,ARTICLE,3,14,1993,Good row,DC,LUPUS,Smith\r\n"
                          "2,,13,1,1993,Month 13,,,\r\n"
                          "3,,2,30,1993,\"Day 30 of February,\r\nover two lines\",,,\r\n"
                          "4,,1,1,19x3,Year with a letter,,,\r\n"
                          "abc,,,,,ID with letters,,,\r\n"
                          "5,,,,,ID in the catalogue,,,\r\n"
                          "1,,,,,ID given twice,,,\r\n"
                          "8,,,,," +
                          QByteArray(151, 'T') +
                          ",,,\r\n"
                          "9,,,,,Detail too long,DC; TOOLONG,,\r\n"
                          "10,,,,,Too few values\r\n"
                          ",,,,,Good row without an ID,,,\r\n";
  const QString file = writeFile(QStringLiteral("bad.csv"), rows);
  const QStringList before = snapshot();

  host::Importer::Options dryRun;
  dryRun.dryRun = true;
  EXPECT_FALSE(import(file, dryRun));
  const QStringList expected = {
      // A row of two lines in the file is one row, as a spreadsheet shows it.
      "row 3, column 3 (DateMon): DateMon: there is no month 13",
      "row 4, column 4 (DateDay): DateDay: 2/30/1993 is no day of the calendar",
      "row 5, column 5 (DateYear): DateYear: \"19x3\" is not a whole number",
      "row 6, column 1 (ID): ID: \"abc\" is not a whole number",
      "row 7, column 1 (ID): ID 5 is already used by a document of the catalogue",
      "row 8, column 1 (ID): ID 1 is given twice, on row 2 and here",
      "row 9, column 6 (Title): Title: 151 characters, at most 150 fit",
      "row 10, column 7 (Manufacturers): MfgAbbrev: 7 characters, at most 2 fit",
      "row 11: 6 values, but the header has 9 columns",
  };
  EXPECT_EQ(reportLines().mid(0, expected.size()), expected);
  EXPECT_TRUE(report_.text().contains(QStringLiteral("11 rows read, 9 refused, 2 good.")))
      << report_.text().toStdString();
  EXPECT_EQ(snapshot(), before);

  EXPECT_FALSE(import(file));  // the import itself: all or nothing
  EXPECT_FALSE(report_.written);
  EXPECT_TRUE(report_.text().contains(QStringLiteral("Nothing was imported: 9 rows were refused.")));
  EXPECT_EQ(snapshot(), before);

  host::Importer::Options skipBad;
  skipBad.skipBad = true;
  EXPECT_TRUE(import(file, skipBad)) << report_.text().toStdString();
  EXPECT_EQ(report_.refused.size(), 9);
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")),
            (QStringList{"1|ARTICLE|3|14|1993|Good row||||||||||", "5|PLEADINGS||||||||||||||",
                         "6|||||Good row without an ID||||||||||"}));
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMANU.DB")), QStringList{"1|DC"});
  EXPECT_EQ(tableLines(QStringLiteral("TAVOKEYS.DB")), QStringList{"1|LUPUS"});
  EXPECT_EQ(tableLines(QStringLiteral("TAVONAME.DB")), QStringList{"1|Smith"});
  EXPECT_EQ(counterValue(), 7);
}

// What the record form refuses as it is typed an import refuses too, on both stores,
// with its line and column: NUL in any value (the server's text cannot hold it, and
// would have stored "Has a " without a word), a line break in a field the form shows
// on one line or in a detail value (a list entry), also when the values would be
// added to the lookup lists, and a value too long for its list once the list has
// upper-cased it ("ß" becomes "SS"). A line break in a field of several lines is kept.
TEST_F(ImportTest, ValuesTheFormsRefuseAreRefusedWithTheirLineAndColumn) {
  QByteArray rows = kHeader +
                    "1,,,,,Has a @ NUL,,,\r\n"
                    "2,\"PLEAD\nINGS\",,,,Item type on two lines,,,\r\n"
                    "3,,,,,Keyword on two lines,,\"LUPUS\r\nX\",\r\n"
                    "4,,,,,Keyword with NUL,,LU@PUS,\r\n"
                    "5,PLEAD\xe2\x80\xa8INGS,,,,Item type with a line separator,,,\r\n"
                    "6,,,,,\"Title\nover two lines\",,,\r\n"
                    "7,,,,,Keyword that upper-casing lengthens,," +
                    QByteArray(39, 'k') + "\xc3\x9f,\r\n";
  rows.replace('@', QByteArray(1, '\0'));
  const QString file = writeFile(QStringLiteral("entries.csv"), rows);
  const QStringList before = snapshot();
  const QStringList itemTypes = tableLines(QStringLiteral("ITEMTYPE.DB"));
  const QStringList keywords = tableLines(QStringLiteral("KEYWORDS.DB"));
  const QStringList expected = {
      "row 2, column 6 (Title): Title refuses the NUL character",
      "row 3, column 2 (ItemType): ItemType takes a single line: a line break is refused",
      "row 4, column 8 (Keywords): Keywords takes a single line: a line break is refused",
      "row 5, column 8 (Keywords): Keywords refuses the NUL character",
      "row 6, column 2 (ItemType): ItemType takes a single line: a line break is refused",
      "row 8, column 8 (Keywords): KeyWord: 41 characters, at most 40 fit",
  };
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "import");
    host::Importer::Options options;
    options.dryRun = dryRun;
    options.addToLists = true;
    EXPECT_FALSE(import(file, options));
    EXPECT_EQ(reportLines().mid(0, expected.size()), expected) << report_.text().toStdString();
    EXPECT_EQ(snapshot(), before);
  }
  host::Importer::Options skipBad;
  skipBad.skipBad = true;
  skipBad.addToLists = true;
  ASSERT_TRUE(import(file, skipBad)) << report_.text().toStdString();
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")), QStringList{"6|||||Title\nover two lines||||||||||"});
  EXPECT_EQ(tableLines(QStringLiteral("ITEMTYPE.DB")), itemTypes);
  EXPECT_EQ(tableLines(QStringLiteral("KEYWORDS.DB")), keywords);
}

// The counter is set past the highest ID after the rows are in: an ID at the top of
// its range leaves it no next number. The dry run says so as the import does, and
// neither writes anything, so Check never offers an import that then fails.
TEST_F(ImportTest, AnIdThatLeavesTheCounterNoNextNumberIsRefusedByTheDryRunToo) {
  const QString top = writeFile(QStringLiteral("top.csv"), kHeader + "2147483647,,,,,Top,,,\r\n");
  const QString below = writeFile(QStringLiteral("below.csv"), kHeader + "2147483646,,,,,Below,,,\r\n");
  const QStringList before = snapshot();
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "import");
    host::Importer::Options options;
    options.dryRun = dryRun;
    EXPECT_FALSE(import(top, options));
    EXPECT_TRUE(report_.text().contains(QStringLiteral(
        "The counter cannot hand out a number after ID 2147483647 (row 2): SequenceNo: 2147483648 is out of range")))
        << report_.text().toStdString();
    EXPECT_EQ(snapshot(), before);
  }
  host::Importer::Options dryRun;
  dryRun.dryRun = true;
  EXPECT_TRUE(import(below, dryRun)) << report_.text().toStdString();
  EXPECT_TRUE(import(below)) << report_.text().toStdString();
  EXPECT_EQ(counterValue(), 2147483647);
}

// A file from another program: values that begin as a formula would, written without
// the apostrophe Quennet's own export puts before them, are stored as they stand;
// only that apostrophe is taken off.
TEST_F(ImportTest, ValuesBeginningAsAFormulaWithoutTheApostropheAreStoredAsTheyStand) {
  const struct {
    const char* inFile;
    const char* stored;
  } cases[] = {
      {"-5 mg", "-5 mg"},
      {"=SUM(A1:A2)", "=SUM(A1:A2)"},
      {"+44 20 7946", "+44 20 7946"},
      {"@home", "@home"},
      {"'-5 mg", "-5 mg"},
      {"''=x", "'=x"},
      {"'Tis", "'Tis"},
  };
  QByteArray file = "ID,Title,Names\r\n";
  QStringList titles;
  QStringList names;
  int id = 0;
  for (const auto& c : cases) {
    file += QStringLiteral("%1,%2,%2\r\n").arg(++id).arg(QLatin1String(c.inFile)).toUtf8();
    titles << QLatin1String(c.stored);
    names << QStringLiteral("%1|%2").arg(id).arg(QLatin1String(c.stored));
  }
  ASSERT_TRUE(import(writeFile(QStringLiteral("other.csv"), file))) << report_.text().toStdString();
  host::tCursor main;
  ASSERT_TRUE(main.open(QStringLiteral("TAVOMAIN.DB")));
  QStringList stored;
  main.scan([&] {
    stored << main.fieldValue(QStringLiteral("Title")).toString();
    return true;
  });
  EXPECT_EQ(stored, titles);
  EXPECT_EQ(tableLines(QStringLiteral("TAVONAME.DB")), names);
}

TEST_F(ImportTest, RowsWithoutAnIdTakeNumbersAboveEveryIdAndTheCounterEndsAboveTheHighest) {
  // The counter holds the next number to give. At 4, below the file's own ID 10, the new rows take
  // 11 and 12 and the counter ends at 13. At 50 it is already above 10, so they take 50 and 51 and
  // it ends at 52.
  const struct {
    const char* name;
    qint64 counter;
    QStringList ids;  // the IDs of the rows in file order, after the import
    qint64 counterAfter;
  } cases[] = {
      {"counter below an ID of the file", 4, {"10", "11", "12"}, 13},
      {"counter above every ID", 50, {"10", "50", "51"}, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a catalogue of its own, as the rows of the case before would raise the
    // highest ID. Its name becomes a folder or part of a schema name, hence no blanks.
    makeCatalogue(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
    setCounterValue(c.counter);
    const QString file =
        writeFile(QStringLiteral("numbers.csv"), "ID,Title,Names\r\n10,Ten,A\r\n,First new,B\r\n,Second new,C\r\n");
    ASSERT_TRUE(import(file)) << report_.text().toStdString();
    QStringList ids;
    for (const QString& line : tableLines(QStringLiteral("TAVOMAIN.DB"))) ids << line.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(ids, c.ids);
    // The detail rows must carry the number given to their document, not the blank that stood in
    // the file.
    EXPECT_EQ(tableLines(QStringLiteral("TAVONAME.DB")),
              (QStringList{"10|A", c.ids[1] + QStringLiteral("|B"), c.ids[2] + QStringLiteral("|C")}));
    EXPECT_EQ(counterValue(), c.counterAfter);
    EXPECT_TRUE(report_.text().contains(
        QStringLiteral("2 rows without an ID took the numbers %1 to %2.").arg(c.ids[1], c.ids[2])));
  }
}

TEST_F(ImportTest, ADateColumnTakesTheFormsSpreadsheetsWriteAndRefusesTheRest) {
  const struct {
    const char* text;
    const char* stored;  // DateMon|DateDay|DateYear, or the reason it is refused
  } cases[] = {
      {"3/14/1993", "3|14|1993"},
      {"1993-03-14", "3|14|1993"},
      {"1993", "0|0|1993"},
      {"3/1993", "3|0|1993"},
      {"", "||"},
      {"2/29/1996", "2|29|1996"},
      {"2/29/1995", "Date: \"2/29/1995\": 2/29/1995 is no day of the calendar"},
      {"14/3/1993",
       "Date: \"14/3/1993\" has no month 14 read as month/day/year; if the file writes the day first, choose "
       "--date-order dmy"},
      {"13/14/1993", "Date: \"13/14/1993\": there is no month 13"},
      {"3/14/93", "3|14|1993"},
      {"3/14/193", "Date: \"3/14/193\": write the year with four digits"},
      {"\"March 14, 1993\"", "3|14|1993"},
      {"14 Mar 1993", "3|14|1993"},
      {"Sept. 3 1993", "9|3|1993"},
      {"March 1993", "3|0|1993"},
      {"\"Marz 14, 1993\"", "Date: \"Marz 14, 1993\" is no date: \"Marz\" is no month's name in English"},
      {"the 14th",
       "Date: \"the 14th\" is no date: write m/d/yyyy, yyyy-mm-dd, yyyy, m/yyyy or the month's name "
       "(\"March 15, 1998\")"},
      {"0/1993", "Date: \"0/1993\" is no date: a month, day or year of 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    host::tCursor main;
    ASSERT_TRUE(main.open(QStringLiteral("TAVOMAIN.DB")) && main.empty());
    main.close();
    const QString file = writeFile(QStringLiteral("dates.csv"), QByteArray("Title,Date\r\nA,") + c.text + "\r\n");
    const bool imported = import(file);
    const QString stored = QString::fromUtf8(c.stored);
    if (stored.contains(QLatin1Char(':'))) {
      EXPECT_FALSE(imported);
      ASSERT_EQ(report_.refused.size(), 1);
      EXPECT_EQ(report_.refused[0].problems[0].column, 2);
      EXPECT_EQ(report_.refused[0].problems[0].reason, stored);
    } else {
      ASSERT_TRUE(imported) << report_.text().toStdString();
      const QString line = tableLines(QStringLiteral("TAVOMAIN.DB")).value(0);
      EXPECT_EQ(line.section(QLatin1Char('|'), 2, 4), stored);
    }
  }
}

// The three date columns hold the parts as the record form does: a date that cannot
// exist is refused in the column of the part that is wrong.
TEST_F(ImportTest, ThreeDateColumnsTakeOnlyADateThatCanExist) {
  const struct {
    const char* parts;   // DateMon,DateDay,DateYear as the file gives them
    const char* stored;  // DateMon|DateDay|DateYear, or the reason it is refused
    int column;          // of the refusal
  } cases[] = {
      {"13,15,1998", "DateMon: there is no month 13", 2},
      {"2,31,1998", "DateDay: 2/31/1998 is no day of the calendar", 3},
      {"2,29,1999", "DateDay: 2/29/1999 is no day of the calendar", 3},
      {"0,45,98", "DateDay: there is no day 45", 3},
      {"0,15,1998", "DateDay: a day (15) needs a month", 3},
      {",15,1998", "DateDay: a day (15) needs a month", 3},
      {"2,29,2000", "2|29|2000", 0},
      {"5,,1998", "5||1998", 0},
      {",,1998", "||1998", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts);
    host::tCursor main;
    ASSERT_TRUE(main.open(QStringLiteral("TAVOMAIN.DB")) && main.empty());
    main.close();
    const QString file =
        writeFile(QStringLiteral("parts.csv"), QByteArray("Title,DateMon,DateDay,DateYear\r\nA,") + c.parts + "\r\n");
    const bool imported = import(file);
    if (c.column) {
      EXPECT_FALSE(imported);
      ASSERT_EQ(report_.refused.size(), 1);
      EXPECT_EQ(report_.refused[0].problems[0].column, c.column);
      EXPECT_EQ(report_.refused[0].problems[0].reason, QString::fromUtf8(c.stored));
      EXPECT_TRUE(tableLines(QStringLiteral("TAVOMAIN.DB")).isEmpty());
    } else {
      ASSERT_TRUE(imported) << report_.text().toStdString();
      EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")).value(0).section(QLatin1Char('|'), 2, 4),
                QString::fromUtf8(c.stored));
    }
  }
}

TEST_F(ImportTest, ColumnsMatchByNameIgnoringCaseAndBlanksOrByAMappingFile) {
  const QString file = writeFile(QStringLiteral("mapped.csv"),
                                 "item type,Case Num,Doc Title,Notes,Year\r\nMEMO,12-A,Hello,ignore me,1990\r\n");
  EXPECT_FALSE(import(file));
  EXPECT_EQ(report_.fileError, QStringLiteral("Column 3 \"Doc Title\", column 4 \"Notes\", column 5 \"Year\" match no "
                                              "field; name the field in a mapping file (--map), or map it to \"-\" "
                                              "to leave it out"));
  EXPECT_TRUE(tableLines(QStringLiteral("TAVOMAIN.DB")).isEmpty());

  host::Importer::Options mapped;
  mapped.mapFile =
      writeFile(QStringLiteral("map.txt"), "# our spreadsheet\nDoc Title = Title\n\nNotes = -\nYear = DateYear\n");
  ASSERT_TRUE(import(file, mapped)) << report_.text().toStdString();
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")), QStringList{"1|MEMO|||1990|Hello|||12-A|||||||"});

  mapped.mapFile = writeFile(QStringLiteral("badmap.txt"), "Doc Title = Titel\n");
  EXPECT_FALSE(import(file, mapped));
  EXPECT_EQ(report_.fileError, QStringLiteral("The mapping file maps \"Doc Title\" to \"Titel\", which is no field"));

  mapped.mapFile = writeFile(QStringLiteral("samemap.txt"), "Doc Title = Title\nNotes = -\nYear = -\n");
  const QString same = writeFile(QStringLiteral("same.csv"), "Title,Notes,Doc Title,Year\r\nA,B,C,1990\r\n");
  EXPECT_FALSE(import(same, mapped));
  EXPECT_EQ(report_.fileError, QStringLiteral("Columns 1 \"Title\" and 3 \"Doc Title\" both fill Title"));

  const QString twice = writeFile(QStringLiteral("twice.csv"), "Title,Date,DateYear\r\nA,1990,1990\r\n");
  EXPECT_FALSE(import(twice));
  EXPECT_EQ(report_.fileError,
            QStringLiteral("The file has a Date column and a DateYear column: give the date one way only"));
}

// A first row wider than a spreadsheet is refused for its width, with nothing written;
// one just inside the limit is matched, and its unmatched columns are named up to a
// count, with the rest counted.
TEST_F(ImportTest, AHeaderWiderThanASpreadsheetIsRefusedForItsWidth) {
  const auto header = [](int columns) {
    QByteArray line = "ID,Title";
    for (int i = 3; i <= columns; ++i) line += ",Extra" + QByteArray::number(i);
    return line + "\r\n1,Hello\r\n";
  };
  const QString wide = writeFile(QStringLiteral("wide.csv"), header(16385));
  EXPECT_FALSE(import(wide));
  EXPECT_EQ(report_.fileError, QStringLiteral("The first row of %1 has 16385 columns; an import takes at most 16384, "
                                              "as many as a spreadsheet holds: is the first row the names of the "
                                              "columns?")
                                   .arg(wide));
  EXPECT_TRUE(tableLines(QStringLiteral("TAVOMAIN.DB")).isEmpty());

  const QString widest = writeFile(QStringLiteral("widest.csv"), header(16384));
  EXPECT_FALSE(import(widest));
  QString named;
  for (int i = 3; i < 23; ++i)
    named += QStringLiteral("%1column %2 \"Extra%2\"").arg(named.isEmpty() ? "" : ", ").arg(i);
  EXPECT_EQ(report_.fileError, QStringLiteral("Column %1 and 16362 more match no field; name the field in a mapping "
                                              "file (--map), or map it to \"-\" to leave it out")
                                   .arg(named.mid(QStringLiteral("column ").size())));
  EXPECT_TRUE(tableLines(QStringLiteral("TAVOMAIN.DB")).isEmpty());
}

TEST_F(ImportTest, ValuesTheLookupListsDoNotHoldAreReportedAndAddedOnRequest) {
  const QString file = writeFile(QStringLiteral("lists.csv"), kHeader +
                                                                  ",MEMO,,,,A,DC; ZZ,LUPUS; new word,\r\n"
                                                                  ",memo,,,,B,zz,NEW WORD,\r\n");
  host::Importer::Options dryRun;
  dryRun.dryRun = true;
  ASSERT_TRUE(import(file, dryRun));
  EXPECT_TRUE(report_.text().contains(
      QStringLiteral("Not in the lookup lists (they can be added to them):\n  ItemType (ITEMTYPE.DB): MEMO\n"
                     "  Manufacturers (MANULIST.DB): ZZ\n  Keywords (KEYWORDS.DB): NEW WORD\n")))
      << report_.text().toStdString();

  host::Importer::Options add;
  add.addToLists = true;
  ASSERT_TRUE(import(file, add)) << report_.text().toStdString();
  EXPECT_TRUE(tableLines(QStringLiteral("MANULIST.DB")).contains(QStringLiteral("ZZ|")));
  EXPECT_TRUE(tableLines(QStringLiteral("KEYWORDS.DB")).contains(QStringLiteral("NEW WORD")));
  EXPECT_TRUE(tableLines(QStringLiteral("ITEMTYPE.DB")).contains(QStringLiteral("MEMO")));
  EXPECT_EQ(tableLines(QStringLiteral("TAVOKEYS.DB")), (QStringList{"1|LUPUS", "1|NEW WORD", "2|NEW WORD"}));
}

TEST_F(ImportTest, AnImportThatCannotFinishLeavesTheCatalogueExactlyAsItWas) {
  addDocuments(awkwardDocuments());
  const QString file =
      writeFile(QStringLiteral("good.csv"), kHeader + ",,,,,New one,DC,LUPUS,Smith\r\n20,,,,,Twenty,,,\r\n");
  // Taken once and compared after each failure, so what one failed import left behind could not
  // hide in the next comparison.
  const QStringList before = snapshot();

  // Another user's long write holds the keyword table: the main table's rows,
  // already inserted in their transaction, go back. (This and the refusing disk are
  // faults of the folder store's files.)
  if (!onServerStore()) {
    host::Database other;
    host::Status status;
    ASSERT_TRUE(
        other.open(QDir(catalogue_).filePath(QStringLiteral("TAVOKEYS.DB")), host::Database::Mode::ReadWrite, &status));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write. In WAL
    // mode readers are not blocked by it, so snapshot() can still read the keyword table while the
    // lock is held.
    ASSERT_TRUE(other.exec(QStringLiteral("PRAGMA journal_mode=WAL; BEGIN IMMEDIATE;"), &status));
    EXPECT_FALSE(import(file));
    EXPECT_TRUE(report_.text().contains(QStringLiteral("Nothing was imported; the catalogue is as it was.")))
        << report_.text().toStdString();
    EXPECT_EQ(snapshot(), before);
  }

  // The disk refuses the name table when it commits, after the main table and the
  // other details have committed: those are taken out again.
  if (!onServerStore()) {
    host::TableFaults::install();
    host::TableFaults::failAfter(QStringLiteral("TAVONAME.DB"), host::TableFaults::Operation::Write);
    EXPECT_FALSE(import(file));
    // Cleared before the snapshot, and before the later import that has to succeed in writing the
    // same table.
    host::TableFaults::clear();
    EXPECT_TRUE(report_.failure.startsWith(QStringLiteral("Cannot write TAVONAME.DB: ")))
        << report_.failure.toStdString();
    EXPECT_EQ(snapshot(), before);
  }

  // The counter locked by someone taking a number: nothing is written, the lock stays theirs.
  host::tCursor holder;
  // Stands for a user in the middle of taking a number. This part runs on both stores, unlike the
  // two above.
  ASSERT_TRUE(holder.open(QStringLiteral("AUTONUM")) && holder.edit() && holder.lockRecord());
  EXPECT_FALSE(import(file));
  EXPECT_TRUE(report_.failure.startsWith(QStringLiteral("Cannot take the counter AUTONUM.DB: Record is locked by ")))
      << report_.failure.toStdString();
  EXPECT_EQ(snapshot(), before);
  // Gives the lock back; the import below needs it to take its numbers.
  holder.close();

  // Free again, the same file imports whole, and the counter is free afterwards.
  ASSERT_TRUE(import(file)) << report_.text().toStdString();
  // Three documents from the start and two from the file.
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")).size(), 5);
  host::tCursor counter;
  // The lock can be had again only if the import released its own.
  EXPECT_TRUE(counter.open(QStringLiteral("AUTONUM")) && counter.edit() && counter.lockRecord());
}

}  // namespace
}  // namespace transfer_testing
