// The differential test of Find Anywhere: random queries over a small catalogue of
// random documents, each run through the session's full-text search on the store
// under test (the folder store, or the server with QUENNET_TEST_STORE=server) and
// compared, as a set of IDs, with the tests' reference matcher over the same
// documents. Between rounds documents are changed, removed and added, so that the
// index is checked as it is kept in step too. QUENNET_FULLTEXT_SEED runs one seed.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "fulltextreference.h"
#include "host/fulltext/queryparser.h"
#include "host/fulltext/tokenizer.h"
#include "host/session.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "querytree.h"
#include "randomfulltext.h"
#include "records/catalogue.h"
#include "servercatalogue.h"

namespace {

using host::FullTextHits;
using host::FullTextOrder;
using host::testing::GeneratedDocument;
using namespace host::fulltext;

constexpr int kDocuments = 60;
constexpr int kFirstRoundQueries = 120;
constexpr int kLaterRoundQueries = 40;

bool onServer() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

std::string text(const QString& value) { return value.toStdString(); }

std::string idList(const std::vector<qint64>& ids) {
  std::string out;
  for (qint64 id : ids) out += (out.empty() ? "" : " ") + std::to_string(id);
  return out.empty() ? "(none)" : out;
}

// The document's date and filled fields, for a failure's message.
std::string documentFields(const QList<DocumentText>& texts, qint64 id) {
  for (const DocumentText& document : texts) {
    if (document.id != id) continue;
    QString out = QStringLiteral("date %1").arg(document.date);
    for (int field = 0; field < kIndexFieldCount; ++field)
      if (!document.fields[field].isEmpty())
        out += QStringLiteral("; %1: %2")
                   .arg(QString::fromLatin1(indexFields()[field].column), document.fields[field])
                   .replace(QLatin1Char('\n'), QLatin1String(" / "));
    return text(out);
  }
  return {};
}

class FullTextDifferentialTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid() && priv_.isValid());
    host::Session::current().setWorkDir(work_.path());
    host::Session::current().setPrivDir(priv_.path());
    if (onServer()) {
      if (!host::testing::ServerCatalogue::serverRuns()) GTEST_SKIP() << "no test server (scripts/test-server)";
      host::Status why;
      ASSERT_TRUE(server_.open(&why)) << text(why.message());
    }
    for (const records::TableDefinition& table : records::catalogueTables())
      ASSERT_TRUE(host::Table(table.fileName).create(table.structure)) << text(table.fileName);
    host::tCursor list;
    ASSERT_TRUE(list.open(records::kManufacturerList) && list.edit());
    for (const auto& listed : host::testing::generatedManufacturerList()) {
      ASSERT_TRUE(list.insertRecord() && list.setFieldValue(1, listed.code) && list.setFieldValue(2, listed.name) &&
                  list.updateRecord());
    }
    ASSERT_TRUE(list.close());
  }

  // Writes the document: its entries, then its main record.
  static bool write(const GeneratedDocument& document) {
    const QList<QPair<QString, QStringList>> lists = {{records::kManufacturerTable, document.manufacturers},
                                                      {records::kKeywordTable, document.keywords},
                                                      {records::kNameTable, document.names}};
    for (const auto& [table, entries] : lists) {
      host::tCursor cursor;
      if (!cursor.open(table) || !cursor.edit()) return false;
      for (const QString& entry : entries)
        if (!cursor.insertRecord() || !cursor.setFieldValue(1, document.id) || !cursor.setFieldValue(2, entry) ||
            !cursor.updateRecord())
          return false;
      if (!cursor.close()) return false;
    }
    host::tCursor main;
    if (!main.open(records::kMainTable) || !main.edit() || !main.insertRecord()) return false;
    bool ok = main.setFieldValue(QStringLiteral("ID"), document.id);
    const QList<QPair<const char*, int>> date = {
        {"DateMon", document.month}, {"DateDay", document.day}, {"DateYear", document.year}};
    for (const auto& [field, value] : date)
      if (value != 0) ok = ok && main.setFieldValue(QLatin1String(field), value);
    for (auto it = document.fields.begin(); it != document.fields.end(); ++it)
      ok = ok && main.setFieldValue(it.key(), it.value());
    return ok && main.updateRecord() && main.close();
  }

  // Takes the document and its entries away.
  static bool remove(qint64 id) {
    for (const QString& table :
         {records::kManufacturerTable, records::kKeywordTable, records::kNameTable, records::kMainTable}) {
      host::tCursor cursor;
      if (!cursor.open(table) || !cursor.edit()) return false;
      while (cursor.locate(1, id))
        if (!cursor.deleteRecord()) return false;
      if (!cursor.close()) return false;
    }
    return true;
  }

  static bool retitle(qint64 id, const QString& title) {
    host::tCursor main;
    return main.open(records::kMainTable) && main.edit() && main.locate(1, id) &&
           main.setFieldValue(QStringLiteral("Title"), title) && main.updateRecord() && main.close();
  }

  // The index reads each document as the catalogue holds it: each field's words,
  // and its date.
  void expectIndexReads(const QList<GeneratedDocument>& documents, quint32 seed) {
    QVector<qint64> ids;
    for (const GeneratedDocument& document : documents) ids << document.id;
    QList<DocumentText> read;
    ASSERT_TRUE(search_.documents(ids, &read)) << text(search_.errorText());
    ASSERT_EQ(read.size(), documents.size()) << "seed " << seed;
    for (int i = 0; i < documents.size(); ++i) {
      const DocumentText expected = host::testing::documentText(documents[i]);
      EXPECT_EQ(read[i].id, expected.id);
      EXPECT_EQ(read[i].date, expected.date) << "seed " << seed << ", document " << expected.id;
      for (int field = 0; field < kIndexFieldCount; ++field) {
        auto words = [](const QString& fieldText) {
          std::set<std::string> set;
          for (const Token& token : tokenize(fieldText)) set.insert(text(token.text));
          return set;
        };
        EXPECT_EQ(words(read[i].fields[field]), words(expected.fields[field]))
            << "seed " << seed << ", document " << expected.id << ", field " << indexFields()[field].column;
      }
    }
  }

  struct Tally {
    int queries = 0, parsed = 0, someFound = 0, notAllFound = 0;
  };

  // Runs the queries and compares each with the reference.
  void compareQueries(QRandomGenerator& random, const QList<GeneratedDocument>& documents, int count, quint32 seed,
                      Tally* tally) {
    QList<DocumentText> texts;
    for (const GeneratedDocument& document : documents) texts << host::testing::documentText(document);
    for (int i = 0; i < count; ++i) {
      const QString queryText = host::testing::randomQuery(random, documents);
      ++tally->queries;
      Query query;
      QueryError error;
      FullTextHits hits;
      const bool parsed = parseQuery(queryText, &query, &error);
      const bool ran = search_.run(queryText, FullTextOrder::Id, -1, &hits);
      if (!parsed) {
        EXPECT_FALSE(ran) << "seed " << seed << ": " << text(queryText);
        EXPECT_EQ(search_.lastError().code(), host::StatusCode::Syntax) << text(queryText);
        EXPECT_EQ(search_.errorColumn(), error.column) << text(queryText);
        continue;
      }
      ++tally->parsed;
      ASSERT_TRUE(ran) << "seed " << seed << ": " << text(queryText) << ": " << text(search_.errorText());
      std::vector<qint64> expected;
      for (const DocumentText& document : texts)
        if (host::testing::referenceMatches(document, query)) expected.push_back(document.id);
      std::vector<qint64> found(hits.ids.begin(), hits.ids.end());
      if (!expected.empty()) ++tally->someFound;
      if (static_cast<qsizetype>(expected.size()) < texts.size()) ++tally->notAllFound;
      if (found != expected) {
        std::vector<qint64> onlyIndex, onlyReference;
        std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                            std::back_inserter(onlyIndex));
        std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                            std::back_inserter(onlyReference));
        const qint64 first = onlyIndex.empty() ? onlyReference.front() : onlyIndex.front();
        ADD_FAILURE() << "seed " << seed << ", query " << text(queryText) << "\n  parsed as "
                      << text(host::testing::queryTree(query.root))
                      << "\n  found by the index only: " << idList(onlyIndex)
                      << "\n  found by the reference only: " << idList(onlyReference) << "\n  document " << first
                      << ": " << documentFields(texts, first);
        continue;
      }
      EXPECT_EQ(hits.count, static_cast<qint64>(expected.size())) << text(queryText);
      // The other orders hold the same documents: ranked, and by date (undated last).
      if (i % 5 == 0) {
        FullTextHits ranked, dated;
        ASSERT_TRUE(search_.run(query, FullTextOrder::Rank, -1, &ranked)) << text(search_.errorText());
        std::vector<qint64> rankedIds(ranked.ids.begin(), ranked.ids.end());
        std::sort(rankedIds.begin(), rankedIds.end());
        EXPECT_EQ(rankedIds, expected) << "ranked, seed " << seed << ": " << text(queryText);
        ASSERT_TRUE(search_.run(query, FullTextOrder::Date, -1, &dated)) << text(search_.errorText());
        std::vector<std::pair<qint64, qint64>> byDate;
        for (const DocumentText& document : texts)
          if (std::binary_search(expected.begin(), expected.end(), document.id))
            byDate.push_back({document.date == 0 ? kLastDate + 1 : document.date, document.id});
        std::sort(byDate.begin(), byDate.end());
        std::vector<qint64> datedExpected;
        for (const auto& pair : byDate) datedExpected.push_back(pair.second);
        EXPECT_EQ(std::vector<qint64>(dated.ids.begin(), dated.ids.end()), datedExpected)
            << "by date, seed " << seed << ": " << text(queryText);
      }
    }
  }

  void runSeed(quint32 seed) {
    QRandomGenerator random(seed);
    for (const QString& table :
         {records::kMainTable, records::kManufacturerTable, records::kKeywordTable, records::kNameTable})
      ASSERT_TRUE(host::Table(table).emptyWhole()) << text(table);
    QList<GeneratedDocument> documents;
    qint64 nextId = 1;
    for (int i = 0; i < kDocuments; ++i) {
      nextId += 1 + random.bounded(3);
      documents << host::testing::randomDocument(random, nextId);
      ASSERT_TRUE(write(documents.last())) << "document " << nextId;
    }
    Tally tally;
    expectIndexReads(documents, seed);
    compareQueries(random, documents, kFirstRoundQueries, seed, &tally);
    // Changed, removed and added documents are found as they now stand.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 4; ++i) {
        GeneratedDocument& document = documents[random.bounded(static_cast<int>(documents.size()))];
        const GeneratedDocument fresh = host::testing::randomDocument(random, document.id);
        document.fields[QStringLiteral("Title")] = fresh.fields.value(QStringLiteral("Title"));
        ASSERT_TRUE(retitle(document.id, document.fields.value(QStringLiteral("Title"))));
      }
      for (int i = 0; i < 2; ++i) {
        const int index = random.bounded(static_cast<int>(documents.size()));
        ASSERT_TRUE(remove(documents[index].id));
        documents.removeAt(index);
        nextId += 1 + random.bounded(3);
        documents << host::testing::randomDocument(random, nextId);
        ASSERT_TRUE(write(documents.last()));
      }
      expectIndexReads(documents, seed);
      compareQueries(random, documents, kLaterRoundQueries, seed, &tally);
    }
    // The queries are worth comparing: most parse, and most find some documents but
    // not every one.
    EXPECT_GE(tally.parsed * 10, tally.queries * 8) << "seed " << seed;
    EXPECT_GE(tally.someFound * 10, tally.parsed * 4) << "seed " << seed;
    EXPECT_GE(tally.notAllFound * 10, tally.parsed * 7) << "seed " << seed;
  }

  QTemporaryDir work_, priv_;
  host::testing::ServerCatalogue server_;
  host::FullTextSearch search_;
};

TEST_F(FullTextDifferentialTest, EveryQueryFindsWhatTheReferenceFinds) {
  const QString chosen = qEnvironmentVariable("QUENNET_FULLTEXT_SEED");
  const QList<quint32> seeds =
      chosen.isEmpty() ? QList<quint32>{20270103u, 19u, 1985u} : QList<quint32>{chosen.toUInt()};
  for (quint32 seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    runSeed(seed);
    if (HasFatalFailure()) return;
  }
}

// Proximities whose sides are OR groups, with a NOT before them, with a side
// scoped to another field: each once found wrongly by an engine.
TEST_F(FullTextDifferentialTest, ProximitiesOfOrGroupsFindWhatTheReferenceFinds) {
  auto document = [](qint64 id, const char* field, const char* value) {
    GeneratedDocument made;
    made.id = id;
    made.fields[QLatin1String(field)] = QString::fromUtf8(value);
    return made;
  };
  QList<GeneratedDocument> documents = {
      document(1, "Title", "alpha women beta lupus"), document(2, "Summary", "rupture Corning capsular"),
      document(3, "Title", "jones"), document(4, "Summary", "1990 x-ray breast file 3/15 lupus silicone na\u00efve")};
  documents[0].names = {QStringLiteral("smith-jones"), QStringLiteral("Smith")};
  documents[1].manufacturers = {QStringLiteral("DC")};
  documents[2].names = {QStringLiteral("smith")};
  for (const GeneratedDocument& made : documents) ASSERT_TRUE(write(made));
  const QList<QPair<const char*, std::vector<qint64>>> cases = {
      {"(jones OR corning) pre/1 smith", {1}},
      {"-sisyphos jones w/1 smith", {1}},
      {"-(sisyphos OR article) (women OR beta) w/2 lupus", {1}},
      {"corning w/1 (lupus OR manufacturer:rupture)", {}},
      {"corning w/1 (lupus OR summary:rupture)", {2}},
      {"manufacturer:(dow w/1 corning) OR title:jones", {2, 3}},
      // An OR of a phrase and a word as a side: the distance from each as it is.
      {"15 w/2 (breast OR x-ray)", {}},
      {"15 w/3 (breast OR x-ray)", {4}},
      {"(silicone OR AT&T) w/1 naive", {4}},
      {"(AT&T OR silicone) pre/1 naive", {4}},
  };
  for (const auto& [queryText, ids] : cases) {
    Query query;
    QueryError error;
    ASSERT_TRUE(parseQuery(QString::fromUtf8(queryText), &query, &error)) << queryText;
    std::vector<qint64> reference;
    for (const GeneratedDocument& made : documents)
      if (host::testing::referenceMatches(host::testing::documentText(made), query)) reference.push_back(made.id);
    EXPECT_EQ(reference, ids) << "the reference, " << queryText;
    FullTextHits hits;
    ASSERT_TRUE(search_.run(query, FullTextOrder::Id, -1, &hits)) << text(search_.errorText());
    EXPECT_EQ(std::vector<qint64>(hits.ids.begin(), hits.ids.end()), ids) << "the index, " << queryText;
  }
}

}  // namespace
