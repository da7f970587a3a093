// Import of the files an office's spreadsheet programs save: an XLSX workbook written
// by their conventions (shared strings with runs, inline strings, dates as serial
// numbers in either date system, empty cells and rows left out), a Windows-1252
// semicolon CSV as a European spreadsheet program saves it, and the other CSV forms
// (UTF-8 with or without a byte-order mark, UTF-16, a "sep=" line, a named separator
// or encoding). Each file is made here.

#include <zip.h>

#include <QFile>
#include <QMap>
#include <QProcess>

#include "app/commandline.h"
#include "app/commandtable.h"
#include "app/transferlayout.h"
#include "host/tables/tcursor.h"
#include "host/transfer/importer.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

// A zip file holding the parts, each packed as a spreadsheet program packs them.
void writeZip(const QString& file, const QMap<QString, QByteArray>& parts) {
  zipFile zip = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (auto part = parts.begin(); part != parts.end(); ++part) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, part.key().toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, part.value().constData(), unsigned(part.value().size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A workbook of two sheets, "Documents" (in a part whose name only the workbook's
// relations give) and "Other". Its dates are serial numbers of the date system the
// workbook names: 15 and 16 March 1998, under a built-in and a custom date format.
void writeWorkbook(const QString& file, bool date1904) {
  const int serial = date1904 ? 34407 : 35869;
  QMap<QString, QByteArray> parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  parts["xl/workbook.xml"] = QByteArray(
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                 "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">") +
                             (date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
                             "<sheets><sheet name=\"Documents\" sheetId=\"1\" r:id=\"rId7\"/>"
                             "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId7\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/documents.xml\"/></Relationships>";
  parts["xl/sharedStrings.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"4\" uniqueCount=\"4\">"
      "<si><t>ID</t></si><si><t>Title</t></si>"
      "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">Caf\xc3\xa9 </t></r><r><t>report</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>kana</t></rPh></si>"
      "<si><t>Date</t></si></sst>";
  parts["xl/styles.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy;@\"/></numFmts>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"4\"><xf numFmtId=\"0\" xfId=\"0\"/><xf numFmtId=\"14\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"164\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"2\" xfId=\"0\"/></cellXfs>"
      "</styleSheet>";
  const QByteArray sheetStart =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  parts["xl/worksheets/documents.xml"] =
      sheetStart +
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>Manufacturer</t></is></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
      "<c r=\"E1\" t=\"inlineStr\"><is><t>Item Type</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>2</v></c>"
      "<c r=\"C2\" t=\"inlineStr\"><is><t>DC; bx</t></is></c>"
      "<c r=\"D2\" s=\"1\"><v>" +
      QByteArray::number(serial) +
      "</v></c><c r=\"E2\" t=\"str\"><f>LOWER(\"ARTICLE\")</f><v>article</v></c></row>"
      // Row 3 is left out; row 4 leaves out its empty cells C and E, and a styled cell holds nothing.
      "<row r=\"4\"><c r=\"A4\"><v>2</v></c><c r=\"B4\" t=\"inlineStr\"><is><t>Cells left out</t></is></c>"
      "<c r=\"D4\" s=\"2\"><v>" +
      QByteArray::number(serial + 1) +
      "</v></c><c r=\"F4\" s=\"3\"/></row>"
      "<row r=\"6\"><c r=\"A6\"><v>3</v></c><c r=\"B6\" t=\"inlineStr\"><is><t>Day first</t></is></c>"
      "<c r=\"D6\" t=\"inlineStr\"><is><t>15/03/1998</t></is></c></row>"
      "</sheetData></worksheet>";
  parts["xl/worksheets/sheet1.xml"] =
      sheetStart +
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>DateYear</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>From the other sheet</t></is></c>"
      "<c r=\"B2\" s=\"3\"><v>1997</v></c></row></sheetData></worksheet>";
  writeZip(file, parts);
}

class SpreadsheetImportTest : public TransferTest {
 protected:
  // Gives the manufacturers of the list their names, as an office's list holds them.
  void nameManufacturers() {
    host::tCursor list;
    ASSERT_TRUE(list.open(QStringLiteral("MANULIST.DB")) && list.edit());
    ASSERT_TRUE(list.scan([&] {
      const QString code = list.fieldValue(QStringLiteral("ManuAbbrev")).toString();
      const QString name = code == QLatin1String("DC")   ? QStringLiteral("Dow Corning")
                           : code == QLatin1String("BX") ? QStringLiteral("Baxter")
                                                         : QString();
      if (!name.isEmpty()) {
        EXPECT_TRUE(list.setFieldValue(QStringLiteral("ManuName"), name)) << list.errorText().toStdString();
      }
      return true;
    }));
    list.close();
  }
};

TEST_F(SpreadsheetImportTest, AnXlsxWorkbookIsReadAsTheSpreadsheetShowsItInEitherDateSystem) {
  for (const bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904 ? "1904 date system" : "1900 date system");
    makeCatalogue(date1904 ? QStringLiteral("in1904") : QStringLiteral("in1900"));
    const QString file = path(QStringLiteral("documents.xlsx"));
    QFile::remove(file);
    writeWorkbook(file, date1904);

    host::Importer::Options dryRun;
    dryRun.dryRun = true;
    EXPECT_FALSE(import(file, dryRun));
    EXPECT_TRUE(report_.text().startsWith(QStringLiteral(
        "row 6, column 4 (Date): Date: \"15/03/1998\" has no month 15 read as month/day/year; if the file writes "
        "the day first, choose --date-order dmy\n")))
        << report_.text().toStdString();
    EXPECT_TRUE(report_.text().contains(QStringLiteral("3 rows read, 1 refused, 2 good.")));

    host::Importer::Options skipBad;
    skipBad.skipBad = true;
    ASSERT_TRUE(import(file, skipBad)) << report_.text().toStdString();
    EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")),
              (QStringList{QStringLiteral("1|ARTICLE|3|15|1998|Caf\u00e9 report||||||||||"),
                           "2||3|16|1998|Cells left out||||||||||"}));
    EXPECT_EQ(tableLines(QStringLiteral("TAVOMANU.DB")), (QStringList{"1|DC", "1|BX"}));

    host::Importer::Options other;
    other.source.sheet = QStringLiteral("Other");
    ASSERT_TRUE(import(file, other)) << report_.text().toStdString();
    EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")).value(2), "3||||1997|From the other sheet||||||||||");
  }
  host::Importer::Options missing;
  missing.source.sheet = QStringLiteral("Summary");
  EXPECT_FALSE(import(path(QStringLiteral("documents.xlsx")), missing));
  EXPECT_TRUE(report_.fileError.endsWith(QStringLiteral("has no sheet \"Summary\"; its sheets are: Documents, Other")))
      << report_.fileError.toStdString();
}

// A workbook that another program wrote (openpyxl, under Debian's python3): its
// dates with a time of day, its numbers and its sheets as that program keeps them.
TEST_F(SpreadsheetImportTest, AWorkbookWrittenByAnotherProgramIsRead) {
  const QString file = path(QStringLiteral("openpyxl.xlsx"));
  QProcess python;
  python.start(QStringLiteral(PYTHON3),
               {QStringLiteral("-c"),
                QStringLiteral("import datetime, sys, openpyxl\n"
                               "book = openpyxl.Workbook()\n"
                               "sheet = book.active\n"
                               "sheet.title = 'Docs'\n"
                               "sheet.append(['ID', 'Title', 'Manufacturers', 'Date'])\n"
                               "sheet.append([10, 'Caf\\u00e9', 'dc; bx', datetime.date(1998, 3, 15)])\n"
                               "sheet.append([11, None, None, datetime.datetime(1999, 12, 31, 10)])\n"
                               "sheet.append([12, 'A year', None, 1997])\n"
                               "book.create_sheet('Second').append(['Title'])\n"
                               "book.save(sys.argv[1])\n"),
                file});
  ASSERT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();
  ASSERT_TRUE(import(file)) << report_.text().toStdString();
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")),
            (QStringList{QStringLiteral("10||3|15|1998|Caf\u00e9||||||||||"), "11||12|31|1999|||||||||||",
                         "12||0|0|1997|A year||||||||||"}));
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMANU.DB")), (QStringList{"10|DC", "10|BX"}));
}

// Saved as "CSV" by a spreadsheet program set for a European country: Windows-1252,
// semicolons, days before months, manufacturers by their names or with a comma.
TEST_F(SpreadsheetImportTest, AWindows1252SemicolonFileFromAEuropeanSpreadsheetProgramIsRead) {
  nameManufacturers();
  const QString file = writeFile(QStringLiteral("europe.csv"),
                                 "ID;Title;Manufacturer;Date;Keyword\r\n"
                                 "1;Caf\xe9 \x80 report, \x93quoted\x94;dow corning;15/03/1998;lupus\r\n"
                                 "2;Two makers;DC,BX;1/2/1998;\r\n"
                                 "3;\"Two\r\nlines\";\"Baxter; DC\";31/12/98;\r\n"
                                 "4;Ambiguous order;;3/15/1998;\r\n");
  host::Importer::Options options;
  options.dryRun = true;
  options.dateOrder = host::DateOrder::DayMonth;
  EXPECT_FALSE(import(file, options));
  EXPECT_EQ(report_.text().split('\n').mid(0, 4),
            (QStringList{"The file is not UTF-8 text: read as Windows-1252.", "The values are separated by \";\".",
                         "row 3, column 3 (Manufacturer): MfgAbbrev: 5 characters, at most 2 fit; use ';' between "
                         "manufacturers",
                         "row 5, column 4 (Date): Date: \"3/15/1998\" has no month 15 read as day/month/year; if the "
                         "file writes the month first, choose --date-order mdy"}))
      << report_.text().toStdString();

  options.dryRun = false;
  options.skipBad = true;
  ASSERT_TRUE(import(file, options)) << report_.text().toStdString();
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")),
            (QStringList{QStringLiteral("1||3|15|1998|Caf\u00e9 \u20ac report, \u201cquoted\u201d||||||||||"),
                         "3||12|31|1998|Two\r\nlines||||||||||"}));
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMANU.DB")), (QStringList{"1|DC", "3|BX", "3|DC"}));
  EXPECT_EQ(tableLines(QStringLiteral("TAVOKEYS.DB")), QStringList{"1|LUPUS"});
}

// The CSV forms other programs write, each read to the same document.
TEST_F(SpreadsheetImportTest, EachCsvFormIsReadWithItsEncodingAndSeparator) {
  auto utf16 = [](const QString& text, bool littleEnd) {
    QByteArray bytes = littleEnd ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
      const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
      bytes += littleEnd ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
  };
  const struct {
    const char* name;
    QByteArray bytes;
    QString separator, encoding;
    QString note;  // the report's first line
  } cases[] = {
      {"UTF-8", "Title,Names\r\nCaf\xc3\xa9 r\xc3\xa9sum\xc3\xa9,Smith; Jones\r\n", {}, {}, {}},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBFTitle,Names\nCaf\xc3\xa9 r\xc3\xa9sum\xc3\xa9,Smith;Jones\n",
       {},
       {},
       {}},
      {"UTF-16, little end first, tabs",
       utf16(QStringLiteral("Title\tNames\r\nCaf\u00e9 r\u00e9sum\u00e9\tSmith; Jones\r\n"), true),
       {},
       {},
       "The file was read as UTF-16, as its byte-order mark says."},
      {"UTF-16, big end first, semicolons",
       utf16(QStringLiteral("Title;Names\r\nCaf\u00e9 r\u00e9sum\u00e9;\"Smith; Jones\"\r\n"), false),
       {},
       {},
       "The file was read as UTF-16, as its byte-order mark says."},
      {"a sep= line",
       "sep=|\r\nTitle|Names\r\nCaf\xc3\xa9 r\xc3\xa9sum\xc3\xa9|Smith; Jones\r\n",
       {},
       {},
       "The values are separated by \"|\"."},
      {"a separator named", "Title|Names\r\nCaf\xc3\xa9 r\xc3\xa9sum\xc3\xa9|Smith; Jones\r\n", "|", {}, {}},
      {"an encoding named", "Title,Names\r\nCaf\xe9 r\xe9sum\xe9,Smith; Jones\r\n", {}, "windows-1252", {}},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeCatalogue(QStringLiteral("forms%1").arg(++made));
    const QString file = writeFile(QStringLiteral("form.csv"), c.bytes);
    host::Importer::Options options;
    options.source.separator = c.separator;
    options.source.encoding = c.encoding;
    ASSERT_TRUE(import(file, options)) << report_.text().toStdString();
    EXPECT_EQ(report_.notes.value(0), c.note);
    EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")),
              QStringList{QStringLiteral("1|||||Caf\u00e9 r\u00e9sum\u00e9||||||||||")});
    EXPECT_EQ(tableLines(QStringLiteral("TAVONAME.DB")), (QStringList{"1|Smith", "1|Jones"}));
  }
  // A refused row of a file with a sep= line has the row a spreadsheet shows, which
  // leaves that line out.
  makeCatalogue(QStringLiteral("rows"));
  const QString file = writeFile(QStringLiteral("sep.csv"), "sep=;\r\nTitle;DateYear\r\nA;1990\r\nB;19x0\r\n");
  EXPECT_FALSE(import(file));
  EXPECT_TRUE(report_.text().contains(QStringLiteral("row 3, column 2 (DateYear)"))) << report_.text().toStdString();
  host::Importer::Options badEncoding;
  badEncoding.source.encoding = QStringLiteral("latin-9");
  EXPECT_FALSE(import(file, badEncoding));
  EXPECT_EQ(
      report_.fileError,
      QStringLiteral("The encoding \"latin-9\" is none that an import reads: name utf-8, utf-16 or windows-1252"));
}

// On the command line the choices are options; a file that cannot be read is said
// once, on the error stream.
TEST_F(SpreadsheetImportTest, TheCommandLineTakesTheSheetTheDateOrderAndSaysARefusalOnce) {
  const QString workbook = path(QStringLiteral("documents.xlsx"));
  writeWorkbook(workbook, false);
  const Command* import = findCommand(QStringLiteral("import"));
  ASSERT_NE(import, nullptr);
  auto run = [&](const QStringList& arguments, QString* out, QString* err) {
    out->clear();
    err->clear();
    QTextStream outStream(out), errStream(err);
    const int status = runCommand(*import, arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return status;
  };
  QString out, err;
  EXPECT_EQ(
      run({workbook, QStringLiteral("--workdir"), catalogue_, QStringLiteral("--date-order"), QStringLiteral("dmy")},
          &out, &err),
      0)
      << out.toStdString() << err.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Imported 3 documents."))) << out.toStdString();
  EXPECT_EQ(
      run({workbook, QStringLiteral("--workdir"), catalogue_, QStringLiteral("--sheet"), QStringLiteral("Summary")},
          &out, &err),
      1);
  EXPECT_TRUE(out.isEmpty()) << out.toStdString();
  EXPECT_EQ(err.count(QStringLiteral("has no sheet \"Summary\"")), 1) << err.toStdString();
  EXPECT_EQ(
      run({workbook, QStringLiteral("--workdir"), catalogue_, QStringLiteral("--date-order"), QStringLiteral("ymd")},
          &out, &err),
      2);
}

}  // namespace
}  // namespace transfer_testing
