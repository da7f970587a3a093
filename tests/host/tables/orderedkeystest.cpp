// Sorted key lists on real table files: the order of other fields (text ignoring
// case, blank first, ties by key), under a filter, with the index the file keeps for
// it and on a file that cannot take one; and the keys of a detail table in the order
// of their values joined.

#include <QFile>

#include "host/store/folder/internal/database.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

std::vector<qint64> keys(std::initializer_list<qint64> values) { return std::vector<qint64>(values); }

bool hasIndex(const QString& path, const QString& name) {
  Database db;
  Status status;
  if (!db.open(path, Database::Mode::ReadOnly, &status)) return false;
  Statement statement(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
  statement.bind(1, name);
  return statement.step();
}

class OrderedKeysTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    // Name: mixed case, a tie (bob / Bob) and a blank; Count: ties broken by ID.
    makeTable(QStringLiteral("PEOPLE.DB"), peopleStructure(KeyKind::Unique),
              {{50, "carol", 2}, {10, "Bob", 1}, {40, QVariant(), 2}, {20, "alice", 1}, {30, "bob", 3}});
  }
};

TEST_F(OrderedKeysTest, KeysComeInTheOrderOfTheFieldsThenOfTheKey) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.moveToRecord(3));
  struct {
    QStringList fields;
    std::vector<qint64> expected;
  } cases[] = {
      {{"Name"}, keys({40, 20, 10, 30, 50})},
      {{"Count"}, keys({10, 20, 40, 50, 30})},
      {{"count", "NAME"}, keys({20, 10, 40, 50, 30})},
      {{}, keys({10, 20, 30, 40, 50})},
  };
  for (const auto& c : cases) {
    std::vector<qint64> got;
    ASSERT_TRUE(cursor.orderedKeys(c.fields, &got)) << cursor.errorText().toStdString();
    EXPECT_EQ(got, c.expected) << c.fields.join(',').toStdString();
  }
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 30);  // the cursor stays where it stood
  if (!onServerStore()) {                            // the folder store keeps an index for each order in the file
    EXPECT_TRUE(hasIndex(workPath("PEOPLE.DB"), "quennet_order_Name"));
    EXPECT_TRUE(hasIndex(workPath("PEOPLE.DB"), "quennet_order_Count_Name"));
  }

  ASSERT_TRUE(cursor.setGenFilter({{"Count", "1 OR 2"}}));
  std::vector<qint64> filtered;
  ASSERT_TRUE(cursor.orderedKeys({"Name"}, &filtered));
  EXPECT_EQ(filtered, keys({40, 20, 10, 50}));

  // A new record takes its place in the next list.
  ASSERT_TRUE(cursor.edit());
  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 60));
  ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("Abe")));
  ASSERT_TRUE(cursor.setFieldValue(3, 1));
  ASSERT_TRUE(cursor.updateRecord());
  ASSERT_TRUE(cursor.orderedKeys({"Name"}, &filtered));
  EXPECT_EQ(filtered, keys({40, 60, 20, 10, 50}));
}

TEST_F(OrderedKeysTest, AFileThatCannotTakeTheIndexIsStillOrdered) {
  // Another connection holds the file's write lock for longer than a writer waits.
  const QString path = workPath("PEOPLE.DB");
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  Database writer;
  Status status;
  ASSERT_TRUE(writer.open(path, Database::Mode::ReadWrite, &status));
  ASSERT_TRUE(writer.exec(QStringLiteral("BEGIN IMMEDIATE"), &status)) << status.message().toStdString();
  std::vector<qint64> got;
  EXPECT_TRUE(cursor.orderedKeys({"Name"}, &got)) << cursor.errorText().toStdString();
  EXPECT_EQ(got, keys({40, 20, 10, 30, 50}));
  writer.exec(QStringLiteral("ROLLBACK"), &status);
  EXPECT_FALSE(hasIndex(path, "quennet_order_Name"));
}

TEST_F(OrderedKeysTest, GroupsOfADetailTableComeInTheOrderOfTheirJoinedValues) {
  // A detail table: several records per ID, in the order they were added.
  makeTable(QStringLiteral("DETAIL.DB"), peopleStructure(KeyKind::Index),
            {{7, "b", 0}, {3, "B", 0}, {7, "a", 0}, {5, "a", 0}, {5, "z", 0}, {9, QVariant(), 0}, {3, "a", 0}});
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DETAIL.DB")));
  std::vector<qint64> got;
  ASSERT_TRUE(cursor.orderedGroupKeys(QStringLiteral("name"), QStringLiteral("; "), &got));
  // 9: blank; 5: "a; z"; 3: "B; a"; 7: "b; a" (ties ignoring case go by ID).
  EXPECT_EQ(got, keys({9, 5, 3, 7}));
  ASSERT_TRUE(cursor.setGenFilter({{"ID", "3 OR 5"}}));
  ASSERT_TRUE(cursor.orderedGroupKeys(QStringLiteral("Name"), QStringLiteral("; "), &got));
  EXPECT_EQ(got, keys({5, 3}));
}

TEST_F(OrderedKeysTest, AnUnknownFieldOrATableWithoutANumberKeyIsRefused) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  std::vector<qint64> got = keys({1});
  EXPECT_FALSE(cursor.orderedKeys({"Nope"}, &got));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::NotFound);
  EXPECT_TRUE(cursor.errorText().contains("Nope"));

  TableStructure named;
  named.fields = {{"Name", FieldType::Alpha, 10}, {"ID", FieldType::LongInteger, 0}};
  named.keyKind = KeyKind::Unique;
  named.keyFieldCount = 1;
  makeTable(QStringLiteral("NAMED.DB"), named, {{"x", 1}});
  ASSERT_TRUE(cursor.open(QStringLiteral("NAMED.DB")));
  EXPECT_FALSE(cursor.orderedKeys({"ID"}, &got));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::WrongMode);
  EXPECT_FALSE(cursor.orderedGroupKeys("ID", "; ", &got));
}

}  // namespace
}  // namespace host::testing
