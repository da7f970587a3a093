// A change to a shared table reaches every other connection that listens, when it
// commits; a connection is not told of its own changes, nor of a change rolled back.

#include "host/store/server/changenotices.h"
#include "host/store/server/schematables.h"
#include "servertestsupport.h"

namespace host::server::testing {
namespace {

class ServerNoticeTest : public ServerTest {};

TEST_F(ServerNoticeTest, AChangeReachesAnotherConnectionWhenItCommits) {
  SchemaTables tables(first_, catalogue_, catalogue_, true, teamRole());
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0}};
  Status why;
  ASSERT_TRUE(tables.create(QStringLiteral("WATCHED.DB"), structure, &why)) << why.message().toStdString();
  ServerTable table;
  ASSERT_TRUE(tables.find(QStringLiteral("WATCHED.DB"), &table, &why));

  Connection second = connectSecond();
  ChangeNotices theirs(second);
  ChangeNotices mine(first_);
  ASSERT_TRUE(theirs.listen(&why)) << why.message().toStdString();
  ASSERT_TRUE(mine.listen(&why)) << why.message().toStdString();
  // Tests side by side change tables of their own catalogues meanwhile.
  theirs.watch(table.oid);
  mine.watch(table.oid);

  QList<quint32> changed;
  ASSERT_TRUE(first_.exec(QStringLiteral("BEGIN")));
  ASSERT_TRUE(tables.insert(table, {1}, nullptr, &why)) << why.message().toStdString();
  ASSERT_TRUE(theirs.take(200, &changed, &why));
  EXPECT_TRUE(changed.isEmpty()) << "told before the commit";
  ASSERT_TRUE(first_.exec(QStringLiteral("ROLLBACK")));
  ASSERT_TRUE(theirs.take(200, &changed, &why));
  EXPECT_TRUE(changed.isEmpty()) << "told of a change rolled back";

  // Two statements in one transaction: one notice.
  ASSERT_TRUE(first_.exec(QStringLiteral("BEGIN")));
  ASSERT_TRUE(tables.insert(table, {2}, nullptr, &why));
  ASSERT_TRUE(first_.query(QStringLiteral("DELETE FROM %1 WHERE \"ID\" = 2").arg(tables.qualified(table))).isOk());
  ASSERT_TRUE(first_.exec(QStringLiteral("COMMIT")));
  ASSERT_TRUE(theirs.take(10000, &changed, &why)) << why.message().toStdString();
  EXPECT_EQ(changed, QList<quint32>{table.oid});
  ASSERT_TRUE(theirs.take(0, &changed, &why));
  EXPECT_TRUE(changed.isEmpty()) << "told twice";
  ASSERT_TRUE(mine.take(200, &changed, &why));
  EXPECT_TRUE(changed.isEmpty()) << "told of its own change";

  // A change by the second connection reaches the first.
  SchemaTables theirTables(second, catalogue_, catalogue_, true, teamRole());
  ASSERT_TRUE(theirTables.insert(table, {3}, nullptr, &why)) << why.message().toStdString();
  ASSERT_TRUE(mine.take(10000, &changed, &why));
  EXPECT_EQ(changed, QList<quint32>{table.oid});
}

}  // namespace
}  // namespace host::server::testing
