// The folder store's full-text index against what can happen to its files: a table
// file changed by a program other than Quennet, a table file put back from a copy,
// an index file that is damaged. On the server these do not arise (the index lives
// in the database); the store-independent promises are tested in the tables' tests.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "tests/records/catalogfixture.h"

namespace {

using testing_records::Catalogue;

QVector<qint64> found(const QString& query) {
  host::FullTextSearch search;
  host::FullTextHits hits;
  EXPECT_TRUE(search.run(query, host::FullTextOrder::Id, -1, &hits)) << search.errorText().toStdString();
  return hits.ids;
}

void setTitle(qint32 id, const QString& title) {
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(records::kMainTable));
  ASSERT_TRUE(cursor.locate(1, qint64(id)));
  ASSERT_TRUE(cursor.edit());
  ASSERT_TRUE(cursor.setFieldValue(QStringLiteral("Title"), title));
  ASSERT_TRUE(cursor.endEdit()) << cursor.errorText().toStdString();
}

class FullTextFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_records::onServerStore()) GTEST_SKIP() << "the folder store's own files";
    ASSERT_TRUE(catalogue_.isValid());
    catalogue_.addNumberedDocuments(12);
  }
  QString path(const QString& file) const { return QDir(catalogue_.workDir()).filePath(file); }

  Catalogue catalogue_;
};

TEST_F(FullTextFolderTest, AChangeWrittenByAnotherProgramIsFoundByTheNextSearch) {
  EXPECT_EQ(found(QStringLiteral("title:7")), QVector<qint64>{7});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QStringLiteral("TAVOMAIN.DB"))).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET Title = 'Quarterly glacier' WHERE ID = 7", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DELETE FROM records WHERE ID = 8", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(found(QStringLiteral("glacier")), QVector<qint64>{7});
  EXPECT_TRUE(found(QStringLiteral("title:7")).isEmpty());
  EXPECT_TRUE(found(QStringLiteral("id:8")).isEmpty());
}

TEST_F(FullTextFolderTest, ATableFilePutBackFromACopyMakesTheIndexBuildAgain) {
  ASSERT_TRUE(host::Table(records::kMainTable).copy(QStringLiteral(":PRIV:KEPT.DB")));
  setTitle(5, QStringLiteral("Glacier survey"));
  EXPECT_EQ(found(QStringLiteral("glacier")), QVector<qint64>{5});
  // The old file comes back whole: its document 5 has no glacier.
  ASSERT_TRUE(host::Table(QStringLiteral(":PRIV:KEPT.DB")).copy(records::kMainTable));
  EXPECT_TRUE(found(QStringLiteral("glacier")).isEmpty());
  EXPECT_EQ(found(QStringLiteral("title:5")), QVector<qint64>{5});
  // And the index follows the file put back from then on.
  setTitle(6, QStringLiteral("Glacier melt"));
  EXPECT_EQ(found(QStringLiteral("glacier")), QVector<qint64>{6});
}

TEST_F(FullTextFolderTest, ADamagedIndexFileIsBuiltAgainNotReadAsNoneFound) {
  EXPECT_EQ(found(QStringLiteral("title:3")), QVector<qint64>{3});
  QFile index(path(QStringLiteral("FULLTEXT.IDX")));
  ASSERT_TRUE(index.open(QIODevice::ReadWrite));
  index.seek(0);
  index.write(QByteArray(4096, 'x'));
  index.close();
  EXPECT_EQ(found(QStringLiteral("title:3")), QVector<qint64>{3});
}

TEST_F(FullTextFolderTest, AWorkTableCopiedFromTheMainTableMarksNothing) {
  EXPECT_EQ(found(QStringLiteral("title:2")), QVector<qint64>{2});  // the main table's file now marks
  ASSERT_TRUE(host::Table(records::kMainTable).copy(QStringLiteral(":PRIV:SrchTemp.DB")));
  host::tCursor work;
  ASSERT_TRUE(work.open(QStringLiteral(":PRIV:SrchTemp.DB")));
  ASSERT_TRUE(work.edit());
  ASSERT_TRUE(work.setFieldValue(QStringLiteral("Title"), QStringLiteral("Scratch")));
  ASSERT_TRUE(work.endEdit());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(
                QFile::encodeName(QDir(catalogue_.privDir()).filePath(QStringLiteral("SRCHTEMP.DB"))).constData(), &db),
            SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_NE(sqlite3_prepare_v2(db, "SELECT count(*) FROM quennet_fulltext_marks", -1, &statement, nullptr), SQLITE_OK);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  EXPECT_TRUE(found(QStringLiteral("scratch")).isEmpty());
}

TEST_F(FullTextFolderTest, AReadOnlyCatalogueIsSearchedAndABehindIndexThereIsSaid) {
  EXPECT_EQ(found(QStringLiteral("title:4")), QVector<qint64>{4});
  host::TableFaults::setReadOnlyFolder(catalogue_.workDir(), true);
  EXPECT_EQ(found(QStringLiteral("title:4")), QVector<qint64>{4});
  host::TableFaults::clear();

  setTitle(4, QStringLiteral("Glacier survey"));
  host::TableFaults::setReadOnlyFolder(catalogue_.workDir(), true);
  host::FullTextSearch search;
  host::FullTextHits hits;
  // Never the old title's answer: the index is behind and cannot be written.
  EXPECT_FALSE(search.run(QStringLiteral("title:4"), host::FullTextOrder::Id, -1, &hits));
  EXPECT_FALSE(search.errorText().isEmpty());
  EXPECT_TRUE(hits.ids.isEmpty());
  host::TableFaults::clear();
  EXPECT_EQ(found(QStringLiteral("glacier")), QVector<qint64>{4});
}

// Bytes this process has read through read(2) and pread(2), cached or not.
qint64 bytesRead() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

TEST_F(FullTextFolderTest, APostIsTakenInByLookingItsDocumentUpNotByReadingEveryTable) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QStringLiteral("TAVOMAIN.DB"))).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "WITH RECURSIVE n(i) AS (SELECT 13 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                         "INSERT INTO records(ID, Title) SELECT i, 'Document ' || i FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // What reading the main table in key order reads at least: its key index.
  sqlite3_stmt* pages = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sum(pgsize) FROM dbstat WHERE name = 'records_key'", -1, &pages, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(pages), SQLITE_ROW);
  const qint64 keyIndex = sqlite3_column_int64(pages, 0);
  sqlite3_finalize(pages);
  sqlite3_close(db);
  EXPECT_EQ(found(QStringLiteral("title:59999")), QVector<qint64>{59999});
  setTitle(30000, QStringLiteral("Glacier survey"));
  const qint64 before = bytesRead();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  EXPECT_EQ(found(QStringLiteral("glacier")), QVector<qint64>{30000});
  EXPECT_LT(bytesRead() - before, keyIndex) << "bytes read; the main table's key index has " << keyIndex;
}

}  // namespace
