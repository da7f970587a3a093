// A file left half-changed by a writer that stopped part-way, as a rollback journal
// leaves it (tables in a network folder have one): a read-only connection must
// neither read the half-changed pages nor fail where a writer could put them right.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "host/tables/database.h"
#include "host/tables/tablefaults.h"

namespace host {
namespace {

class HotJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    // 2 000 rows of "old", then a transaction that has written "new" over them into
    // the file itself (a one-page cache spills every page) and is copied, with its
    // journal, before it ends: what a writer killed at that moment leaves.
    Database writer;
    Status status;
    ASSERT_TRUE(writer.open(original(), Database::Mode::Create, &status));
    ASSERT_TRUE(writer.exec(QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE t(x TEXT); BEGIN;"), &status));
    for (int i = 0; i < 2000; ++i)
      ASSERT_TRUE(writer.exec(QStringLiteral("INSERT INTO t VALUES('old %1')").arg(i), &status));
    ASSERT_TRUE(writer.exec(QStringLiteral("COMMIT; PRAGMA cache_size=1; BEGIN; UPDATE t SET x='new';"), &status));
    ASSERT_GT(QFileInfo(original() + QStringLiteral("-journal")).size(), 0);
    for (const QString& folder : {QStringLiteral("writable"), QStringLiteral("readonly")}) {
      ASSERT_TRUE(QDir(temp_.path()).mkdir(folder));
      for (const QString& suffix : {QString(), QStringLiteral("-journal")})
        ASSERT_TRUE(QFile::copy(original() + suffix, copyIn(folder) + suffix));
    }
    ASSERT_TRUE(writer.exec(QStringLiteral("ROLLBACK"), &status));
  }
  void TearDown() override { TableFaults::clear(); }

  QString original() const { return temp_.filePath(QStringLiteral("T.DB")); }
  QString copyIn(const QString& folder) const { return temp_.filePath(folder + QStringLiteral("/T.DB")); }

  QTemporaryDir temp_;
};

TEST_F(HotJournalTest, AReadOnlyConnectionSeesTheFileAsBeforeTheStoppedChange) {
  Database reader;
  Status status;
  ASSERT_TRUE(reader.open(copyIn(QStringLiteral("writable")), Database::Mode::ReadOnly, &status))
      << status.message().toStdString();
  Statement count(reader, QStringLiteral("SELECT count(*), sum(x = 'new') FROM t"));
  ASSERT_TRUE(count.step()) << reader.lastStatus().message().toStdString();
  EXPECT_EQ(count.integer(0), 2000);
  EXPECT_EQ(count.integer(1), 0) << "no half-written change is read";
  EXPECT_FALSE(QFile::exists(copyIn(QStringLiteral("writable")) + QStringLiteral("-journal")));
}

TEST_F(HotJournalTest, InAReadOnlyFolderTheFileIsRefusedNotReadHalfChanged) {
  const QString path = copyIn(QStringLiteral("readonly"));
  TableFaults::install();
  TableFaults::setReadOnlyFolder(QFileInfo(path).absolutePath(), true);
  Database reader;
  Status status;
  EXPECT_FALSE(reader.open(path, Database::Mode::ReadWrite, &status));
  EXPECT_EQ(status.code(), StatusCode::ReadOnly);
  EXPECT_EQ(status.message(), QStringLiteral("Cannot read %1: it is read-only, and a change that was being written "
                                             "into it waits to be undone in %1-journal; open it once where it can "
                                             "be written")
                                  .arg(path));
  EXPECT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
}

}  // namespace
}  // namespace host
