// Whole-table operations by name: copy onto an existing target, emptiness, existence,
// creation and structure, and their failures.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

using Rows = QList<QVariantList>;

class TableTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    makeTable(QStringLiteral("MAIN.DB"), peopleStructure(KeyKind::Unique), {{2, "two", 2}, {1, "one", 1}});
  }
};

TEST_F(TableTest, CopyReplacesAnExistingTargetWithStructureKeyAndRecords) {
  TableStructure other;
  other.fields = {{QStringLiteral("Stuff"), FieldType::Alpha, 5}};
  makeTable(QStringLiteral(":PRIV:SRCHTEMP.DB"), other, {{"old"}, {"older"}});
  // The target is open in this process while it is replaced.
  tCursor reader;
  ASSERT_TRUE(reader.open(QStringLiteral(":PRIV:SrchTemp.DB")));
  ASSERT_EQ(reader.nRecords(), 2);

  Table main(QStringLiteral("main.db"));
  ASSERT_TRUE(main.copy(QStringLiteral(":PRIV:SrchTemp.DB"))) << main.lastError().message().toStdString();

  Table copy(QStringLiteral(":PRIV:SRCHTEMP.DB"));
  TableStructure structure;
  ASSERT_TRUE(copy.structure(&structure));
  EXPECT_EQ(structure.fields.size(), 3);
  EXPECT_EQ(structure.fields[1].name, QStringLiteral("Name"));
  EXPECT_EQ(structure.fields[1].size, 20);
  EXPECT_EQ(structure.keyKind, KeyKind::Unique);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:SRCHTEMP.DB")),
            (Rows{{1LL, QStringLiteral("one"), 1LL}, {2LL, QStringLiteral("two"), 2LL}}));
  EXPECT_FALSE(QFile::exists(privPath(QStringLiteral("SRCHTEMP.DB.copy-%1").arg(QCoreApplication::applicationPid()))));

  // The open cursor reads the new table, and the copy keeps the key.
  EXPECT_EQ(reader.nRecords(), 2);
  EXPECT_EQ(reader.fieldValue(QStringLiteral("Name")).toString(), QStringLiteral("one"));
  ASSERT_TRUE(reader.edit());
  ASSERT_TRUE(reader.insertRecord());
  ASSERT_TRUE(reader.setFieldValue(1, 2));
  EXPECT_FALSE(reader.updateRecord());
  EXPECT_EQ(reader.lastError().code(), StatusCode::KeyViolation);
  ASSERT_TRUE(reader.setFieldValue(1, 3));
  EXPECT_TRUE(reader.updateRecord());
  ASSERT_TRUE(reader.close());
  EXPECT_EQ(readAll(QStringLiteral("MAIN.DB")).size(), 2);  // the source is untouched
}

TEST_F(TableTest, CopyFailsWithAReasonAndLeavesTheTargetAlone) {
  Table missing(QStringLiteral("NOSUCH.DB"));
  EXPECT_FALSE(missing.copy(QStringLiteral(":PRIV:X.DB")));
  EXPECT_EQ(missing.lastError().code(), StatusCode::NotFound);
  EXPECT_FALSE(Table(QStringLiteral(":PRIV:X.DB")).exists());

  // A target that cannot be written: a folder stands where the file would go.
  ASSERT_TRUE(QDir().mkpath(privPath(QStringLiteral("BLOCKED.DB/inside"))));
  Table main(QStringLiteral("MAIN.DB"));
  EXPECT_FALSE(main.copy(QStringLiteral(":PRIV:BLOCKED.DB")));
  EXPECT_EQ(main.lastError().code(), StatusCode::Io);
  EXPECT_TRUE(main.lastError().message().contains(QStringLiteral("BLOCKED.DB")));
  EXPECT_TRUE(QDir(privPath(QStringLiteral("BLOCKED.DB/inside"))).exists());
  EXPECT_EQ(QDir(privPath(QString())).entryList(QDir::Files), QStringList());  // no temporary left
}

TEST_F(TableTest, EmptinessExistenceAndCreationByName) {
  EXPECT_FALSE(Table(QStringLiteral("main")).isEmpty());
  EXPECT_TRUE(Table(QStringLiteral("Main.db")).exists());
  Table fresh(QStringLiteral(":PRIV:Fresh.DB"));
  EXPECT_FALSE(fresh.exists());
  EXPECT_FALSE(fresh.isEmpty());  // missing is not "empty": no answer, and the reason
  EXPECT_EQ(fresh.lastError().code(), StatusCode::NotFound);
  ASSERT_TRUE(fresh.create(peopleStructure(KeyKind::Index)));
  EXPECT_TRUE(fresh.exists());
  EXPECT_TRUE(QFile::exists(privPath(QStringLiteral("FRESH.DB"))));
  EXPECT_TRUE(fresh.isEmpty());
  EXPECT_TRUE(fresh.lastError().isOk());
  EXPECT_FALSE(fresh.create(peopleStructure(KeyKind::Index)));
  TableStructure structure;
  EXPECT_FALSE(Table(QStringLiteral("NONE.DB")).structure(&structure));
}

}  // namespace
}  // namespace host::testing
