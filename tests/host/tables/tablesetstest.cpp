// The set-wise whole-table operations where the search's differential test does not
// reach: a large work table emptied by replacing its file under an open cursor, and
// failures that must leave the target as it was.

#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "tests/host/tables/tablestestsupport.h"

namespace host::testing {
namespace {

TableStructure idStructure() {
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0}};
  structure.keyKind = KeyKind::Index;
  structure.keyFieldCount = 1;
  return structure;
}

class TableSetsTest : public TablesTest {};

TEST_F(TableSetsTest, EmptyingALargeWorkTableUnderAnOpenCursorLeavesItEmptyAndWritable) {
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure());
  makeTable(QStringLiteral("SOURCE.DB"), idStructure(), {{qint64(7)}, {qint64(3)}, {QVariant()}, {qint64(7)}});
  {
    // Large enough (past a megabyte) to be emptied by a new file.
    tCursor fill;
    ASSERT_TRUE(fill.open(QStringLiteral(":PRIV:HITS.DB")) && fill.edit());
    for (qint64 id = 0; id < 150000; ++id) {
      fill.insertRecord();
      fill.setFieldValue(1, id);
    }
    ASSERT_TRUE(fill.close());
  }
  tCursor open;
  ASSERT_TRUE(open.open(QStringLiteral(":PRIV:HITS.DB")));
  ASSERT_EQ(open.nRecords(), 150000);

  Table hits(QStringLiteral(":PRIV:HITS.DB"));
  ASSERT_TRUE(hits.emptyWhole()) << hits.lastError().message().toStdString();
  EXPECT_EQ(open.nRecords(), 0);
  EXPECT_TRUE(Table(QStringLiteral(":PRIV:HITS.DB")).isEmpty());

  // Filled again from a shared table, in its record order, blanks and repeats kept
  // (the key is not unique).
  qint64 appended = 0;
  Table source(QStringLiteral("SOURCE.DB"));
  ASSERT_TRUE(source.appendField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID"), &appended));
  EXPECT_EQ(appended, 4);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")),
            (QList<QVariantList>{{qint64(7)}, {qint64(3)}, {QVariant()}, {qint64(7)}}));
  ASSERT_TRUE(open.edit() && open.insertRecord() && open.setFieldValue(1, qint64(9)) && open.updateRecord());
  EXPECT_EQ(open.nRecords(), 5);
}

TEST_F(TableSetsTest, FailuresNameTheReasonAndLeaveTheTargetAsItWas) {
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure(), {{qint64(1)}});
  makeTable(QStringLiteral("SOURCE.DB"), idStructure(), {{qint64(2)}});
  Table missing(QStringLiteral("NOSUCH.DB"));
  EXPECT_FALSE(missing.appendField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID")));
  EXPECT_EQ(missing.lastError().code(), StatusCode::NotFound);
  EXPECT_FALSE(missing.emptyWhole());
  EXPECT_EQ(missing.lastError().code(), StatusCode::NotFound);

  Table source(QStringLiteral("SOURCE.DB"));
  EXPECT_FALSE(source.appendField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("NOFIELD")));
  EXPECT_EQ(source.lastError().code(), StatusCode::NotFound);
  EXPECT_FALSE(source.appendMatchingKeys(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID"),
                                         QStringLiteral("NOSUCH.DB"), QStringLiteral("ID"), {QStringLiteral("X")},
                                         Table::TextMatch::Equal));
  EXPECT_EQ(source.lastError().code(), StatusCode::NotFound);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")), (QList<QVariantList>{{qint64(1)}}));
}

}  // namespace
}  // namespace host::testing
