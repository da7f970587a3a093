// The window's care of the full-text index when a catalogue opens: a damaged index
// is built again and said; a few changes made while no one searched are taken in
// without a word; an index never built is left to the first search.

#include <QDir>
#include <QFile>

#include "app/indexupkeep.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/tcursor.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

host::FullTextState::Kind indexState() {
  host::FullTextSearch index;
  host::FullTextState state;
  EXPECT_TRUE(index.state(&state)) << index.errorText().toStdString();
  return state.kind;
}

class IndexUpkeepTest : public WindowTest {};

TEST_F(IndexUpkeepTest, AnIndexNeverBuiltIsLeftToTheFirstSearch) {
  upkeepSearchIndex(window_.get());
  EXPECT_EQ(indexState(), host::FullTextState::Kind::Missing);
  EXPECT_EQ(sink_.currentStatus(), QString());
}

TEST_F(IndexUpkeepTest, ChangesMadeWhileNoOneSearchedAreTakenInQuietly) {
  host::FullTextSearch index;
  ASSERT_TRUE(index.rebuild()) << index.errorText().toStdString();
  host::tCursor documents;
  ASSERT_TRUE(documents.open(QStringLiteral("TAVOMAIN.DB")));
  ASSERT_TRUE(documents.edit());
  ASSERT_TRUE(documents.setFieldValue(QStringLiteral("Title"), QStringLiteral("Quarterly glacier survey")));
  ASSERT_TRUE(documents.endEdit()) << documents.errorText().toStdString();
  ASSERT_EQ(indexState(), host::FullTextState::Kind::Behind);

  upkeepSearchIndex(window_.get());
  EXPECT_EQ(indexState(), host::FullTextState::Kind::Current);
  EXPECT_EQ(sink_.currentStatus(), QString());
}

TEST_F(IndexUpkeepTest, ADamagedIndexIsBuiltAgainAndSaid) {
  if (!serverSchemas_.isEmpty()) GTEST_SKIP() << "the server keeps its index inside the database";
  {
    host::FullTextSearch index;
    ASSERT_TRUE(index.rebuild()) << index.errorText().toStdString();
  }  // and closed, as at the end of a session
  QFile file(QDir(folder_.path()).filePath(QStringLiteral("catalogue/FULLTEXT.IDX")));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << file.fileName().toStdString();
  file.write(QByteArray(4096, 'x'));
  file.close();
  ASSERT_EQ(indexState(), host::FullTextState::Kind::Damaged);

  upkeepSearchIndex(window_.get());
  EXPECT_EQ(sink_.currentStatus(), QStringLiteral("The search index was damaged and has been built again"));
  EXPECT_EQ(indexState(), host::FullTextState::Kind::Current);
  host::FullTextSearch index;
  host::FullTextHits hits;
  EXPECT_TRUE(index.run(QStringLiteral("id:1..5"), host::FullTextOrder::Id, -1, &hits));
  EXPECT_EQ(hits.count, 5);
}

}  // namespace
}  // namespace windowtest
