// Print Current: the record the form shows goes into ":PRIV:OneRecrd.DB" and onto a
// real PDF (read back with pdftotext) with every field; refusals and failures say so.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/initcommand.h"
#include "host/reports/report.h"
#include "host/session.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

const QString kPrintTable = QStringLiteral(":PRIV:OneRecrd.DB");

// The "-" argument makes pdftotext write to standard output. A missing program, a timeout or a
// nonzero exit yields a marker text, so the caller's checks for printed values fail and show the
// reason.
QString pdfText(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Every field of document values as the report prints it.
void expectPrinted(const QString& text, const QVariantList& values) {
  // Values 0 and 2 to 4 are looked for in the composed form the report prints: 7, 8 and 9 in
  // places 2 to 4 must appear as "7/8/9". The rest are looked for as they stand.
  EXPECT_TRUE(text.contains(QStringLiteral("Document %1").arg(values[0].toLongLong()))) << text.toStdString();
  EXPECT_TRUE(text.contains(
      QStringLiteral("%1/%2/%3").arg(values[2].toLongLong()).arg(values[3].toLongLong()).arg(values[4].toLongLong())))
      << text.toStdString();
  for (int i = 5; i < values.size(); ++i)
    EXPECT_TRUE(text.contains(values[i].toString())) << values[i].toString().toStdString();
  EXPECT_TRUE(text.contains(values[1].toString()));
}

// Adds a temporary directory that receives each print as a PDF, so tests can read the output back.
class PrintCurrentTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(pdfs_.isValid());
    host::setPrintToPdfDirectory(pdfs_.path());
  }
  void TearDown() override {
    // The directory is deleted with pdfs_ after TearDown, so the global print setting stops naming
    // it first.
    host::setPrintToPdfDirectory(QString());
    FormTest::TearDown();
  }
  QTemporaryDir pdfs_;
};

// IDs 1 to 50 have no gaps, so record number and ID agree and moveToRecNo(42) shows document 42.
TEST_F(PrintCurrentTest, PrintsEveryFieldOfTheRecordShownAndKeepsOnlyTheLastCopy) {
  QList<qint32> ids;
  for (qint32 id = 1; id <= 50; ++id) ids << id;
  catalogue_.addDocuments(ids);
  host::Form& form = openForm();

  form.moveToRecNo(42);
  push(form, QStringLiteral("Print Current"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  ASSERT_EQ(printOutputs().size(), 1);
  EXPECT_TRUE(printOutputs()[0].startsWith(pdfs_.path()));
  expectPrinted(pdfText(printOutputs()[0]), documentValues(42));
  // Comparing the whole table with a one-row list checks the values and also that no other row is
  // there.
  EXPECT_EQ(tableRecords(kPrintTable), QList<QVariantList>{documentValues(42)});

  form.moveToRecNo(50);
  push(form, QStringLiteral("Print Current"));
  // The sink is not cleared between prints, so the second output is at index 1.
  ASSERT_EQ(printOutputs().size(), 2);
  const QString second = pdfText(printOutputs()[1]);
  expectPrinted(second, documentValues(50));
  EXPECT_FALSE(second.contains(QStringLiteral("Title 42")));
  EXPECT_EQ(tableRecords(kPrintTable), QList<QVariantList>{documentValues(50)});

  // Going back to a lower ID checks that the replacement does not depend on IDs rising: a leftover
  // row would make the table hold both 1 and 50.
  form.moveToRecNo(1);
  push(form, QStringLiteral("Print Current"));
  EXPECT_EQ(tableRecords(kPrintTable), QList<QVariantList>{documentValues(1)});
}

// The lists print beside the fields: each manufacturer with the name the list gives
// it (a code the list does not name stands alone), every keyword and every name; the
// PDF is named for the document, and a second print of it never overwrites the first.
TEST_F(PrintCurrentTest, PrintsTheListsWithManufacturerNamesIntoAPdfNamedForTheDocument) {
  catalogue_.addDocuments({1, 2, 3});
  host::tCursor makers;
  ASSERT_TRUE(makers.open(records::kManufacturerList) && makers.edit() && makers.insertRecord() &&
              makers.setFieldValue(1, QStringLiteral("M2")) && makers.setFieldValue(2, QStringLiteral("Maker Two")) &&
              makers.close());
  host::Form& form = openForm();
  form.moveToRecNo(2);
  push(form, QStringLiteral("Print Current"));
  ASSERT_EQ(printOutputs().size(), 1) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(printOutputs()[0], QDir(pdfs_.path()).filePath(QStringLiteral("Document-2.pdf")));
  const QString text = pdfText(printOutputs()[0]);
  expectPrinted(text, documentValues(2));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("M2\\s+Maker Two")))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bN2\\b")))) << text.toStdString();
  for (const QString& entry : keywordsOf(2) + namesOf(2)) EXPECT_TRUE(text.contains(entry)) << entry.toStdString();

  push(form, QStringLiteral("Print Current"));
  ASSERT_EQ(printOutputs().size(), 2);
  EXPECT_EQ(printOutputs()[1], QDir(pdfs_.path()).filePath(QStringLiteral("Document-2-2.pdf")));
  EXPECT_EQ(QDir(pdfs_.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("Document-2-2.pdf"), QStringLiteral("Document-2.pdf")}));
}

// setValue leaves the change in the form, and nothing here posts it before the push. The title is
// then checked in two places, the PDF and the main table.
TEST_F(PrintCurrentTest, AChangeTypedIntoTheRecordIsWrittenBeforeItIsPrinted) {
  catalogue_.addDocuments({1, 2, 3});
  host::Form& form = openForm();
  form.moveToRecNo(2);
  ASSERT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("Changed before printing")));

  push(form, QStringLiteral("Print Current"));
  ASSERT_EQ(printOutputs().size(), 1) << boxes().join(QChar('|')).toStdString();
  EXPECT_TRUE(pdfText(printOutputs()[0]).contains(QStringLiteral("Changed before printing")));
  // A cursor of its own reads the stored record, not the form's copy of it.
  host::tCursor main;
  ASSERT_TRUE(main.open(records::kMainTable));
  ASSERT_TRUE(main.locate(1, qint64(2)));
  EXPECT_EQ(main.fieldValue(QStringLiteral("Title")).toString(), QStringLiteral("Changed before printing"));
}

TEST_F(PrintCurrentTest, WithNoPositionTheAttentionBoxSendsTheUserToResetAndNothingIsPrinted) {
  // An empty view has no current record, so no position.
  host::tCursor seed;
  // The print table gets a row with ID 9 beforehand, so that a table left alone can be told from
  // one that was emptied or refilled.
  ASSERT_TRUE(seed.open(kPrintTable) && seed.edit() && seed.insertRecord() && seed.setFieldValue(1, qint64(9)) &&
              seed.close());
  host::Form& form = openForm();
  push(form, QStringLiteral("Print Current"));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("ATTENTION: Cannot Print Current Record!\n\n"
                                                "Note ID of Current Record\n"
                                                "Reset the Form\n"
                                                "Use the Navigation Buttons to Go to that ID\n"
                                                "Then Print the Current Record")});
  EXPECT_TRUE(printOutputs().isEmpty());
  ASSERT_EQ(tableRecords(kPrintTable).size(), 1);
  EXPECT_EQ(tableRecords(kPrintTable)[0][0].toLongLong(), 9) << "the print table is left as it was";
}

// Each case takes one needed thing away, pushes the button and puts it back before the next case,
// so the failures do not mix. The form stays open on record 2 throughout.
TEST_F(PrintCurrentTest, AFailureToFillThePrintTableOrToPrintIsReported) {
  catalogue_.addDocuments({1, 2, 3});
  // The report template is a file of the program's folder, on either store.
  const QString report = QDir(host::Session::current().workDir()).filePath(QStringLiteral("OneRecrd.RDL"));
  // box is only the start of the expected text, since the message may go on with a reason.
  struct Case {
    const char* name;
    std::function<bool()> moveAway, bringBack;
    const char* box;
  };
  // The two cases stop at different steps: without the print table the copy fails, while without
  // the report file the copy succeeds and the printing fails.
  const Case cases[] = {
      {"print table missing", [&] { return catalogue_.moveTableAway(kPrintTable); },
       [&] { return catalogue_.bringTableBack(kPrintTable); },
       "ERROR: Could Not Copy Record\nto Table: OneRecrd.DB!\n"},
      {"report file missing", [&] { return QFile::rename(report, report + QStringLiteral(".away")); },
       [&] { return QFile::rename(report + QStringLiteral(".away"), report); },
       "ERROR: Could Not Print\nReport: OneRecrd.RDL!\nOneRecrd.RDL: no report file"},
  };
  host::Form& form = openForm();
  form.moveToRecNo(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.clear();
    ASSERT_TRUE(c.moveAway());
    push(form, QStringLiteral("Print Current"));
    // Must be fatal, because the next line indexes the first box.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith(QString::fromUtf8(c.box))) << boxes()[0].toStdString();
    EXPECT_TRUE(printOutputs().isEmpty());
    ASSERT_TRUE(c.bringBack());
  }
  // The sink check covers only reported prints. This one looks on disk, so a PDF left behind by
  // either failed attempt would show.
  EXPECT_TRUE(QDir(pdfs_.path()).entryList(QDir::Files).isEmpty());
}

// The catalogue gets 100001 records, so the last one stands just past position 100000.
TEST_F(PrintCurrentTest, RecordsPastPositionOneHundredThousandPrintInALargeCatalogue) {
  QTemporaryDir big;
  ASSERT_TRUE(big.isValid());
  const QString work = big.filePath(QStringLiteral("catalogue"));
  QString log;
  QTextStream out(&log), err(&log);
  ASSERT_EQ(runInitCommand({work, QStringLiteral("--demo"), QStringLiteral("100001")}, out, err), 0)
      << log.toStdString();
  // The session is pointed at the large catalogue before the form opens, so the form reads its
  // tables and not the fixture's.
  host::Session::current().setWorkDir(work);
  host::Session::current().setPrivDir(big.filePath(QStringLiteral("private")));
  // ":PRIV:" follows the session's private directory, so this copy has to come after setPrivDir.
  // It gives the new directory the print table that Print Current fills.
  ASSERT_TRUE(host::Table(QStringLiteral("ONERECRD.DB")).copy(kPrintTable));

  host::Form& form = openForm();
  push(form, QStringLiteral(">||"));
  ASSERT_EQ(number(form, QStringLiteral("Record_Number")), 100001);
  // The ID is read from the form instead of being assumed equal to the position, then compared
  // with the copied row.
  const qint64 id = number(form, QStringLiteral("ID"));
  push(form, QStringLiteral("Print Current"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(printOutputs().size(), 1);
  ASSERT_EQ(tableRecords(kPrintTable).size(), 1);
  EXPECT_EQ(tableRecords(kPrintTable)[0][0].toLongLong(), id);
}

}  // namespace
}  // namespace testing_records
