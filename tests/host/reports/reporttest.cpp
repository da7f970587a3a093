// Report printing end to end: a template file in a real working directory, a real
// table, a real PDF read back with pdftotext and pdfinfo (poppler-utils). With
// QUENNET_TEST_STORE=server the table is on the test server, in a catalogue of the
// test's own (tests/support/servercatalogue.h).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "host/messages/messages.h"
#include "host/reports/report.h"
#include "host/reports/reporttemplate.h"
#include "host/session.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "servercatalogue.h"

namespace {

// Prints reports end to end and reads the resulting PDFs back with command-line tools. The fixture
// gives each test fresh working, private and PDF folders and points the session, the PDF folder
// setting and the message sink at them. A test then creates the table and the template file,
// prints, and compares page text, page size, file names, status and sink entries with what it
// expects. Session, PDF folder and sink are global settings, so SetUp must run before anything
// prints, and TearDown withdraws the sink and the folder.
QString runTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  // The wait, 30 seconds at most, also returns false when the tool could not be started. The
  // marker text returned then matches none of the expected page texts, so a failing assertion
  // shows which tool was at fault.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QStringLiteral("<%1 failed>").arg(tool);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Pages count from 1. Giving the same number as first and last page limits the text to that page,
// and the final "-" sends it to standard output, where runTool collects it.
QString pageText(const QString& pdf, int page) {
  return runTool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                  QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString pdfInfo(const QString& pdf) { return runTool(QStringLiteral("pdfinfo"), {pdf}); }

class ReportTest : public ::testing::Test {
 protected:
  // A fatal failure or a skip in here keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(work_.isValid() && priv_.isValid() && pdfs_.isValid());
    host::Session::current().setWorkDir(work_.path());
    host::Session::current().setPrivDir(priv_.path());
    host::setPrintToPdfDirectory(pdfs_.path());
    host::setMessageSink(&sink_);
    if (!onServer()) return;
    if (!host::testing::ServerCatalogue::serverRuns())
      GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
    openServerCatalogue();
  }
  // Runs after skipped and failed set-ups too, so closing the catalogue has to be harmless when it
  // was never opened, as in each run on the folder store. The sink must be withdrawn here because
  // sink_ dies with the fixture and the host would be left with a dangling pointer.
  void TearDown() override {
    host::setMessageSink(nullptr);
    host::setPrintToPdfDirectory(QString());
    server_.close();
  }
  static bool onServer() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }
  void openServerCatalogue() {
    host::Status why;
    ASSERT_TRUE(server_.open(&why)) << why.message().toStdString();
  }

  // The file is closed, and so flushed, when the function returns; a print that follows sees the
  // whole text.
  void writeReport(const QString& name, const QString& text) {
    QFile file(QDir(work_.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }

  // ":PRIV:PRINTME.DB" with ID, Title, DateYear (or the given fields) and the given records.
  void makeTable(const QList<QVariantList>& records, QList<host::FieldDef> fields = {}) {
    host::TableStructure structure;
    structure.fields = fields.isEmpty() ? QList<host::FieldDef>{{QStringLiteral("ID"), host::FieldType::LongInteger, 0},
                                                                {QStringLiteral("Title"), host::FieldType::Alpha, 150},
                                                                {QStringLiteral("DateYear"), host::FieldType::Short, 0}}
                                        : fields;
    host::Table table(QStringLiteral(":PRIV:PRINTME.DB"));
    ASSERT_TRUE(table.create(structure)) << table.lastError().message().toStdString();
    host::tCursor cursor;
    ASSERT_TRUE(cursor.open(QStringLiteral(":PRIV:PRINTME.DB")));
    ASSERT_TRUE(cursor.edit());
    for (const QVariantList& record : records) {
      ASSERT_TRUE(cursor.insertRecord());
      for (int i = 0; i < record.size(); ++i) ASSERT_TRUE(cursor.setFieldValue(i + 1, record[i]));
    }
    ASSERT_TRUE(cursor.close()) << cursor.errorText().toStdString();
  }

  QStringList pdfFiles() const { return QDir(pdfs_.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

  QTemporaryDir work_, priv_, pdfs_;
  host::testing::ServerCatalogue server_;  // open only on the server store
  host::RecordingSink sink_;
};

// The placeholders vary on purpose in case and inner spaces: "{{ id }}" has to find the field ID.
// The brackets around the year make a blank value visible as "[]".
const QString kTwoFieldReport = QStringLiteral(
    "<!-- table: :PRIV:PrintMe.DB   ({{Unknown}} in a comment is ignored) -->\n"
    "<html><body><p>Catalogue print</p>\n"
    "<!-- record -->\n"
    "<p>Document {{ id }}</p><p>Title: {{Title}}</p><p>Year: [{{DateYear}}]</p>\n"
    "<!-- end record -->\n"
    "</body></html>\n");

// A value the printer gives fills its placeholder on every page (a report without
// it refuses the placeholder as before); the PDF takes the name given, and the print
// stays at hand to be sent on to a printer.
TEST_F(ReportTest, AGivenValueFillsItsPlaceholderAndThePrintIsKeptForAPrinter) {
  makeTable({{7, QStringLiteral("Gel"), 1993}});
  writeReport(QStringLiteral("LISTS.RDL"), QStringLiteral("<!-- table: :PRIV:PrintMe.DB -->\n"
                                                          "<p>Title: {{Title}}</p><p>Makers: {{Makers}}</p>\n"));
  host::Report report;
  EXPECT_FALSE(report.print({QStringLiteral("Lists.rdl"), host::PrintPortrait}));
  EXPECT_TRUE(report.lastError().message().contains(QStringLiteral("{{Makers}}")))
      << report.lastError().message().toStdString();

  ASSERT_TRUE(report.print({QStringLiteral("Lists.rdl"), host::PrintPortrait},
                           {{QStringLiteral("makers"), QStringLiteral("DC  Dow Corning\nBX")}},
                           QStringLiteral("Document-7")))
      << report.lastError().message().toStdString();
  EXPECT_EQ(report.lastOutput(), QDir(pdfs_.path()).filePath(QStringLiteral("Document-7.pdf")));
  const QString text = pageText(report.lastOutput(), 1);
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Makers: DC\\s+Dow Corning\\s+BX"))))
      << text.toStdString();
  EXPECT_EQ(host::lastPrintedReportHtml(), report.lastHtml());
  EXPECT_TRUE(host::lastPrintedReportHtml().contains(QStringLiteral("DC&nbsp; Dow Corning<br>BX")))
      << host::lastPrintedReportHtml().toStdString();
}

TEST_F(ReportTest, PrintsEachRecordOnItsOwnPageWithItsValuesAsTyped) {
  // Unescaped, "<gel>" would be taken for a tag and vanish from the page, so the title shows that
  // values are escaped before they enter the HTML. The second record has no year.
  makeTable({{7, QStringLiteral("Silicone <gel> & saline\nsecond line"), 1993}, {12, QStringLiteral("Other"), {}}});
  writeReport(QStringLiteral("PRINTME.RDL"), kTwoFieldReport);

  host::Report report;
  // The file on disk is PRINTME.RDL, so finding it under this spelling must not depend on case,
  // even on a case-sensitive file system. The sink entry's title keeps the spelling asked for.
  ASSERT_TRUE(report.print({QStringLiteral("PrintMe.rdl"), host::PrintPortrait}))
      << report.lastError().message().toStdString();
  const QString pdf = report.lastOutput();
  EXPECT_TRUE(pdf.startsWith(pdfs_.path())) << pdf.toStdString();
  ASSERT_EQ(sink_.entries().size(), 1);
  EXPECT_EQ(sink_.entries()[0].kind, host::RecordingSink::Entry::Print);
  EXPECT_EQ(sink_.entries()[0].title, QStringLiteral("PrintMe.rdl"));
  EXPECT_EQ(sink_.entries()[0].text, pdf);

  // The line end in the pattern keeps a count such as 20 from passing as 2.
  EXPECT_TRUE(pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
      << pdfInfo(pdf).toStdString();
  const QString first = pageText(pdf, 1);
  EXPECT_TRUE(first.contains(QStringLiteral("Catalogue print")));
  EXPECT_TRUE(first.contains(QStringLiteral("Document 7")));
  EXPECT_TRUE(first.contains(QStringLiteral("Title: Silicone <gel> & saline"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("second line")));
  EXPECT_TRUE(first.contains(QStringLiteral("Year: [1993]")));
  EXPECT_FALSE(first.contains(QStringLiteral("Other")));
  const QString second = pageText(pdf, 2);
  EXPECT_TRUE(second.contains(QStringLiteral("Document 12")));
  EXPECT_TRUE(second.contains(QStringLiteral("Title: Other")));
  EXPECT_TRUE(second.contains(QStringLiteral("Year: []"))) << "a blank prints as nothing";
}

// A document date's part stored as 0 was not given: it prints blank, as the form
// shows it, while a 0 in any other number field prints as typed.
TEST_F(ReportTest, APartOfTheDateNotGivenPrintsBlank) {
  makeTable({{0, 0, 0, 1993}}, {{QStringLiteral("ID"), host::FieldType::LongInteger, 0},
                                {QStringLiteral("DateMon"), host::FieldType::Short, 0},
                                {QStringLiteral("DateDay"), host::FieldType::Short, 0},
                                {QStringLiteral("DateYear"), host::FieldType::Short, 0}});
  writeReport(QStringLiteral("PRINTME.RDL"),
              QStringLiteral("<!-- table: :PRIV:PrintMe.DB -->\n<p>Document [{{ID}}] dated "
                             "[{{DateMon}}/{{DateDay}}/{{DateYear}}]</p>\n"));

  host::Report report;
  ASSERT_TRUE(report.print({QStringLiteral("PRINTME.RDL"), host::PrintPortrait}))
      << report.lastError().message().toStdString();
  const QString text = pageText(report.lastOutput(), 1);
  EXPECT_TRUE(text.contains(QStringLiteral("Document [0] dated [//1993]"))) << text.toStdString();
}

TEST_F(ReportTest, OrientationDecidesThePageShapeAndEachPrintGetsAFileOfItsOwn) {
  makeTable({{1, QStringLiteral("One"), 1990}});
  writeReport(QStringLiteral("PRINTME.RDL"), kTwoFieldReport);
  const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
  for (const auto orient : {host::PrintPortrait, host::PrintLandscape}) {
    // A new Report for each round means the numbering of the PDFs cannot come from a counter kept
    // in the object.
    host::Report report;
    ASSERT_TRUE(report.print({QStringLiteral("PRINTME.RDL"), orient})) << report.lastError().message().toStdString();
    const auto match = size.match(pdfInfo(report.lastOutput()));
    ASSERT_TRUE(match.hasMatch());
    const double width = match.captured(1).toDouble(), height = match.captured(2).toDouble();
    // A portrait page of 595 x 842 makes both sides true; turned to 842 x 595 with landscape asked
    // for, both are false.
    EXPECT_EQ(orient == host::PrintPortrait, width < height) << width << " x " << height;
  }
  EXPECT_EQ(pdfFiles(), (QStringList{QStringLiteral("PRINTME-1.pdf"), QStringLiteral("PRINTME-2.pdf")}))
      << "a second print must not overwrite the first";
  // Numbering goes on from the highest number in the folder.
  QFile later(QDir(pdfs_.path()).filePath(QStringLiteral("PRINTME-7.pdf")));
  // Opening for writing creates an empty file, and its name alone has to count. With 1, 2 and 7
  // present the next is 8, although 3 to 6 are free.
  ASSERT_TRUE(later.open(QIODevice::WriteOnly));
  later.close();
  host::Report report;
  ASSERT_TRUE(report.print({QStringLiteral("PRINTME.RDL"), host::PrintPortrait}));
  EXPECT_EQ(QFileInfo(report.lastOutput()).fileName(), QStringLiteral("PRINTME-8.pdf"));
}

// One way for a print to be refused, with the status code and the part of the message it must
// give.
struct FailureCase {
  const char* name;
  const char* reportText;  // nullptr: no report file
  bool makeTable;
  // False creates the table without any record.
  bool withRecord;
  host::StatusCode code;
  const char* reason;  // a part of the reason
};

// Each row breaks one thing and leaves the rest in order, so the refusal can be put down to that.
// Four rows share NotFound, and only the reason tells them apart. The last two have no record
// markers, yet are refused for their table, so a template without markers is accepted as such.
const FailureCase kFailures[] = {
    {"missing report file", nullptr, true, true, host::StatusCode::NotFound, "no report file"},
    {"no table line", "<html>{{ID}}</html>", true, true, host::StatusCode::Syntax, "names no table"},
    {"unpaired markers", "table: :PRIV:PRINTME.DB\n<!-- record -->{{ID}}", true, true, host::StatusCode::Syntax,
     "do not pair up"},
    {"misspelt field", "table: :PRIV:PRINTME.DB\n<!-- record -->{{Titel}}<!-- end record -->", true, true,
     host::StatusCode::NotFound, "has no field Titel"},
    {"missing table", "table: :PRIV:NOSUCH.DB\n{{ID}}", true, true, host::StatusCode::NotFound, "cannot be opened"},
    {"empty table", "table: :PRIV:PRINTME.DB\n{{ID}}", true, false, host::StatusCode::NotFound, "no record to print"},
};

TEST_F(ReportTest, RefusesWithAReasonAndPrintsNothing) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    // The template and the table of the row before have to go first; otherwise the "empty table"
    // row could find the record an earlier row inserted.
    QFile::remove(QDir(work_.path()).filePath(QStringLiteral("PRINTME.RDL")));
    if (onServer()) {  // a new catalogue, without the table
      server_.close();
      openServerCatalogue();
    } else {
      QFile::remove(host::Session::current().resolveTable(QStringLiteral(":PRIV:PRINTME.DB")));
    }
    if (c.makeTable)
      makeTable(c.withRecord ? QList<QVariantList>{{1, QStringLiteral("One"), 1990}} : QList<QVariantList>{});
    if (c.reportText) writeReport(QStringLiteral("PRINTME.RDL"), QString::fromUtf8(c.reportText));

    host::Report report;
    EXPECT_FALSE(report.print({QStringLiteral("PRINTME.RDL"), host::PrintPortrait}));
    EXPECT_EQ(report.lastError().code(), c.code);
    EXPECT_TRUE(report.lastError().message().startsWith(QStringLiteral("PRINTME.RDL: ")));
    EXPECT_TRUE(report.lastError().message().contains(QString::fromUtf8(c.reason)))
        << report.lastError().message().toStdString();
    EXPECT_TRUE(report.lastOutput().isEmpty());
  }
  // Folder and sink last for the whole loop, so checking once here covers all the rows.
  EXPECT_TRUE(pdfFiles().isEmpty());
  EXPECT_TRUE(sink_.entries().isEmpty()) << "a refused print is not announced";
}

// A table that cannot be read is a failure with its reason, not "no record".
TEST_F(ReportTest, ATableThatCannotBeReadIsNotAnEmptyOne) {
  if (onServer()) GTEST_SKIP() << "a case of a table file that fails to read";
  makeTable({{1, QStringLiteral("One"), 1990}});
  // Works on the template directly instead of through Report, because the test needs its own
  // cursor to set the fault between opening and reading.
  host::ReportTemplate report;
  ASSERT_TRUE(report.parse(kTwoFieldReport));
  host::TableFaults::install();
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(report.tableName()));
  // Set only after the open has succeeded, so that the failure falls in render and not in open.
  host::TableFaults::failAfter(report.tableName(), host::TableFaults::Operation::Read);
  QString html;
  EXPECT_FALSE(report.render(cursor, &html));
  // The check before this is an EXPECT, which does not leave the test, so the fault is cleared
  // even when render wrongly succeeds.
  host::TableFaults::clear();
  EXPECT_EQ(report.lastError().code(), host::StatusCode::Io);
  EXPECT_TRUE(report.lastError().message().contains(QStringLiteral("could not be read")))
      << report.lastError().message().toStdString();
  // The same template and cursor must work again once reads succeed: the failed attempt may not
  // leave either of them unusable.
  EXPECT_TRUE(report.render(cursor, &html)) << report.lastError().message().toStdString();
}

TEST_F(ReportTest, APdfFolderThatCannotBeMadeFailsThePrint) {
  makeTable({{1, QStringLiteral("One"), 1990}});
  writeReport(QStringLiteral("PRINTME.RDL"), kTwoFieldReport);
  // A plain file stands where a parent folder would be needed, so "afile/sub" cannot be created.
  // Unlike missing permissions, this also stops a run as root.
  QFile blocker(QDir(pdfs_.path()).filePath(QStringLiteral("afile")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  host::setPrintToPdfDirectory(QDir(pdfs_.path()).filePath(QStringLiteral("afile/sub")));

  host::Report report;
  EXPECT_FALSE(report.print({QStringLiteral("PRINTME.RDL"), host::PrintPortrait}));
  EXPECT_EQ(report.lastError().code(), host::StatusCode::Io);
  EXPECT_TRUE(sink_.entries().isEmpty());
}

TEST_F(ReportTest, WithoutAPrinterOrAFolderSetThePdfGoesToThePrivateDirectory) {
  // The fallback under test applies only when there is neither a printer nor a folder, and a
  // machine's default printer is not something the test can take away.
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
  makeTable({{1, QStringLiteral("One"), 1990}});
  writeReport(QStringLiteral("PRINTME.RDL"), kTwoFieldReport);
  // Takes back the folder that SetUp set, which would otherwise receive the PDF.
  host::setPrintToPdfDirectory(QString());

  host::Report report;
  ASSERT_TRUE(report.print({QStringLiteral("PRINTME.RDL"), host::PrintPortrait}));
  EXPECT_EQ(QFileInfo(report.lastOutput()).absolutePath(), QDir(priv_.path()).absolutePath());
  EXPECT_TRUE(pageText(report.lastOutput(), 1).contains(QStringLiteral("Document 1")));
}

}  // namespace
