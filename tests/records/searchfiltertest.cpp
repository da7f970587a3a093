// Find and Reset through the real search form: Find opens FINDER and waits while the
// test, as the user, types criteria, runs the search and presses Done; the record
// form then shows only the documents found. Print Current and New Item keep working
// on the filtered view.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/reports/report.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "search/searchmodule.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

const QString kHitTable = QStringLiteral(":PRIV:SrchHits.DB");

class SearchFilterTest : public FormTest {
 protected:
  // 200 documents; the titles of 12, 57 and 103 hold ZEBRA, those of 5 to 11 QUAGGA,
  // that of 150 OKAPI.
  void SetUp() override {
    FormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QList<qint32> ids;
    for (qint32 id = 1; id <= 200; ++id) ids << id;
    catalogue_.addDocuments(ids);
    for (qint32 id : {12, 57, 103}) setTitle(id, QStringLiteral("Title %1 zebra crossing").arg(id));
    for (qint32 id = 5; id <= 11; ++id) setTitle(id, QStringLiteral("A QUAGGA %1").arg(id));
    setTitle(150, QStringLiteral("The okapi"));
  }

  static void setTitle(qint32 id, const QString& title) {
    host::tCursor cursor;
    ASSERT_TRUE(cursor.open(records::kMainTable) && cursor.edit() && cursor.locate(1, qint64(id)));
    ASSERT_TRUE(cursor.setFieldValue(QStringLiteral("Title"), title) && cursor.close());
  }

  // The IDs of the view, stepping from its first record with ">".
  static QList<qint64> viewIds(host::Form& desk) {
    QList<qint64> ids;
    push(desk, QStringLiteral("||<"));
    const qint64 count = number(desk, QStringLiteral("Number_of_Records"));
    for (qint64 i = 0; i < count; ++i) {
      ids << number(desk, QStringLiteral("ID"));
      push(desk, QStringLiteral(">"));
    }
    return ids;
  }
};

TEST_F(SearchFilterTest, FindNarrowsTheViewToTheHitsAndResetShowsAllFromTheFirst) {
  host::Form& desk = openForm();
  desk.moveToRecNo(30);

  ASSERT_TRUE(find(desk, QStringLiteral("ZEBRA")));
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 3);
  EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 1);
  EXPECT_EQ(viewIds(desk), (QList<qint64>{12, 57, 103}));
  EXPECT_EQ(frameValues(desk, QStringLiteral("TAVOKEYS")), keywordsOf(103)) << "details follow in the filtered view";

  // Nothing found, and FINDER closed without a search: the view stays as it was.
  desk.moveToRecNo(2);
  ASSERT_TRUE(find(desk, QStringLiteral("NO SUCH WORD")));
  EXPECT_EQ(recordCount(kHitTable), 0);
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 3);
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 57);
  ASSERT_TRUE(find(desk, QString()));
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 3);

  // A second search is taken from the whole table; a view of 7 ends at its seventh.
  ASSERT_TRUE(find(desk, QStringLiteral("QUAGGA")));
  EXPECT_EQ(viewIds(desk), (QList<qint64>{5, 6, 7, 8, 9, 10, 11}));
  for (qint64 from : {1, 3, 7}) {
    desk.moveToRecNo(from);
    push(desk, QStringLiteral(">>|"));
    EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 7);
    EXPECT_EQ(number(desk, QStringLiteral("ID")), 11);
  }

  // One document found: a view of one.
  ASSERT_TRUE(find(desk, QStringLiteral("OKAPI")));
  EXPECT_EQ(viewIds(desk), QList<qint64>{150});

  desk.moveToRecNo(1);
  push(desk, QStringLiteral("Reset"));
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 200);
  EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 1);
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 1);
  EXPECT_EQ(tableRecords(kHitTable), QList<QVariantList>{{qint64(150)}}) << "Reset leaves the hit table";
}

TEST_F(SearchFilterTest, HitsListedTwiceShowOnceAndManyHitsSelectExactlyThose) {
  host::Form& desk = openForm();
  ASSERT_TRUE(find(desk, QString(), {12, 57, 12}));
  EXPECT_EQ(viewIds(desk), (QList<qint64>{12, 57}));

  QList<qint64> many;
  for (qint64 id = 200; id >= 2; id -= 2) many << id;  // written in descending order
  ASSERT_TRUE(find(desk, QString(), many));
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 100);
  QList<qint64> expected;
  for (qint64 id = 2; id <= 200; id += 2) expected << id;
  EXPECT_EQ(viewIds(desk), expected) << "the view keeps the table's order";
}

TEST_F(SearchFilterTest, PrintCurrentAndNewItemWorkOnTheRecordTheFilteredViewShows) {
  QTemporaryDir pdfs;
  host::setPrintToPdfDirectory(pdfs.path());
  catalogue_.setCounter(500);
  host::Form& desk = openForm();
  ASSERT_TRUE(find(desk, QStringLiteral("ZEBRA")));

  desk.moveToRecNo(2);  // position 2 of the view is ID 57; of the table, ID 2
  push(desk, QStringLiteral("Print Current"));
  EXPECT_TRUE(boxes().filter(QStringLiteral("ERROR")).isEmpty()) << boxes().join(QChar('|')).toStdString();
  ASSERT_EQ(tableRecords(QStringLiteral(":PRIV:OneRecrd.DB")).size(), 1);
  EXPECT_EQ(tableRecords(QStringLiteral(":PRIV:OneRecrd.DB"))[0][0].toLongLong(), 57);

  push(desk, QStringLiteral("New Item"));
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 500) << "the form shows the record New Item made";
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 4);
  EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 4);
  EXPECT_EQ(viewIds(desk), (QList<qint64>{12, 57, 103, 500}));

  // Print Current after New Item reopened tc still prints the record shown.
  desk.moveToRecNo(3);
  push(desk, QStringLiteral("Print Current"));
  EXPECT_EQ(tableRecords(QStringLiteral(":PRIV:OneRecrd.DB"))[0][0].toLongLong(), 103);
  host::setPrintToPdfDirectory(QString());

  push(desk, QStringLiteral("Reset"));
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 201);
}

// Hits that cannot be read are a failure the user is told of, with the reason, not
// "nothing found" (which leaves the old view looking like the search's answer).
TEST_F(SearchFilterTest, AHitTableThatCannotBeReadIsReportedAndKeepsTheView) {
  host::Form& desk = openForm();
  desk.moveToRecNo(9);
  QTimer::singleShot(0, [] {
    host::Form* form = finder();
    if (!form) return;
    EXPECT_TRUE(form->setValue(QStringLiteral("DocumentTitle"), QStringLiteral("ZEBRA")));
    push(*form, QStringLiteral("RunSearchButton"));
    host::TableFaults::failAfter(kHitTable, host::TableFaults::Operation::Read);
    push(*form, QStringLiteral("DoneButton"));
  });
  sink_.clear();
  push(desk, QStringLiteral("Find"));
  host::TableFaults::clear();
  const QStringList shown = boxes();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown.last().startsWith(QStringLiteral("ERROR: Could Not Read\nTable: :PRIV:SrchHits.DB!\n")))
      << shown.join(QChar('|')).toStdString();
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 200);
  EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 9);
  // Readable again, the same hits filter the view.
  ASSERT_TRUE(find(desk, QStringLiteral("ZEBRA")));
  EXPECT_EQ(viewIds(desk), (QList<qint64>{12, 57, 103}));
}

TEST_F(SearchFilterTest, WithoutTheSearchFormFindSaysSoAndKeepsTheView) {
  host::Form& desk = openForm();
  desk.moveToRecNo(9);
  host::FormRegistry::instance().unregister(QStringLiteral("Finder.FDL"));
  push(desk, QStringLiteral("Find"));
  registerSearchModule();
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("ERROR: Could Not Open\nForm: Finder.FDL!")});
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 200);
  EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 9);
}

}  // namespace
}  // namespace testing_records
