// Whole-table operations by name: copy onto an existing target, emptiness, existence,
// creation and structure, and their failures.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "host/tables/internal/currentstore.h"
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
  if (onServerStore()) return;  // the rest is a folder in the way of a file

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
  if (!onServerStore()) {
    EXPECT_TRUE(QFile::exists(privPath(QStringLiteral("FRESH.DB"))));
  }
  EXPECT_TRUE(fresh.isEmpty());
  EXPECT_TRUE(fresh.lastError().isOk());
  EXPECT_FALSE(fresh.create(peopleStructure(KeyKind::Index)));
  TableStructure structure;
  EXPECT_FALSE(Table(QStringLiteral("NONE.DB")).structure(&structure));
}

}  // namespace
}  // namespace host::testing

namespace host::testing {
namespace {

// An import's bulk writer: a taken, repeated or blank key and a value that does not
// fit are refused at once, the rest is seen by nobody until commit, and undo takes
// it out again.
TEST_F(TableTest, ABulkWriterRefusesWhatACursorRefusesAndCommitsWhole) {
  makeTable(QStringLiteral("STAFF.DB"), peopleStructure(KeyKind::Unique), {{10, "Alice", 1}});
  const std::unique_ptr<StoreTableWriter> writer = currentStore().tableWriter();
  ASSERT_TRUE(writer->open(QStringLiteral("staff"))) << writer->lastError().message().toStdString();
  EXPECT_TRUE(writer->insert({qint64(20), QStringLiteral("Dan"), qint64(2)}));
  EXPECT_TRUE(writer->insert({qint64(30), QVariant(), QVariant()}));
  const struct {
    QVariantList values;
    StatusCode code;
    const char* message;
  } refused[] = {
      {{qint64(10), QStringLiteral("Again"), QVariant()},
       StatusCode::KeyViolation,
       "STAFF.DB holds a record with the key 10 already"},
      {{qint64(20), QStringLiteral("Twice"), QVariant()},
       StatusCode::KeyViolation,
       "STAFF.DB holds a record with the key 20 already"},
      {{QVariant(), QStringLiteral("Nobody"), QVariant()},
       StatusCode::KeyViolation,
       "STAFF.DB: Key violation: the key field ID is blank"},
      {{qint64(40), QString(21, QLatin1Char('x')), QVariant()}, StatusCode::InvalidValue, nullptr},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(writer->insert(r.values)) << r.values.value(0).toString().toStdString();
    EXPECT_EQ(writer->lastError().code(), r.code);
    if (r.message) {
      EXPECT_EQ(writer->lastError().message(), QString::fromLatin1(r.message));
    }
  }
  EXPECT_EQ(writer->added(), 2);
  EXPECT_EQ(readAll(QStringLiteral("STAFF.DB")).size(), 1) << "nothing is seen before the commit";
  ASSERT_TRUE(writer->commit()) << writer->lastError().message().toStdString();
  EXPECT_EQ(readAll(QStringLiteral("STAFF.DB")), (QList<QVariantList>{{qint64(10), QStringLiteral("Alice"), qint64(1)},
                                                                      {qint64(20), QStringLiteral("Dan"), qint64(2)},
                                                                      {qint64(30), QVariant(), QVariant()}}));
  ASSERT_TRUE(writer->undo()) << writer->lastError().message().toStdString();
  EXPECT_EQ(readAll(QStringLiteral("STAFF.DB")).size(), 1);
}

}  // namespace
}  // namespace host::testing
