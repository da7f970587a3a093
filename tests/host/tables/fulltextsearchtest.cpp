// The full-text index as every store must keep it (host/store/storefulltext.h),
// through the session API (host/tables/fulltextsearch.h) over the real catalogue
// tables: what each query finds on a small fixture, and that the index stays in step
// with every way the catalogue changes (a cursor's post, a new record, a deletion
// with its details, detail rows, the manufacturer list, an import, another
// process's post) and with an index that is behind, outdated or damaged. Runs on the
// folder store and, as OnServer.*, on the server store.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <iostream>

#include "app/transferlayout.h"
#include "host/session.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/fulltextsearch.h"
#include "host/tables/internal/currentstore.h"
#include "host/tables/linkeddelete.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/transfer/importer.h"
#include "records/catalogue.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

struct Document {
  qint64 id;
  QString title, summary, caseName, court;
  int month = 0, day = 0, year = 0;
  QStringList manufacturers, keywords, names;
};

// Six documents: words in titles, summaries, the case name, the court and the
// three lists; accents and ß; a phrase and words apart; dated and undated.
QList<Document> fixture() {
  return {
      {1,
       "Silicone breast implant rupture",
       "Study of women with implants",
       "",
       "",
       3,
       15,
       1990,
       {"DC"},
       {"LUPUS"},
       {"Smith"}},
      {2, "Straße report", "Résumé of the silicone findings", "Doe v. Acme", "", 0, 0, 1985, {"BX"}, {}, {}},
      {3, "Court of appeals opinion", "The silicone leaked", "", "Ninth Circuit", 0, 0, 0, {}, {}, {}},
      {4, "Woman's health", "breast surgery and later the implant failed", "", "", 6, 1, 1994, {}, {}, {}},
      {5, "Saline", "nothing of interest", "", "", 1, 1, 1980, {}, {"SILICONE"}, {}},
      {6, "Gel leaked", "", "", "", 2, 2, 1996, {}, {}, {}},
  };
}

QVariant number(int value) { return value ? QVariant::fromValue<qint64>(value) : QVariant(); }
QVariant text(const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); }

class FullTextSearchTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    if (IsSkipped()) return;
    for (const records::TableDefinition& table : records::catalogueTables()) {
      QList<QVariantList> rows;
      if (table.fileName == records::kManufacturerList) rows = {{"DC", "Dow Corning"}, {"BX", "Baxter Healthcare"}};
      if (table.fileName == records::kItemTypeList) rows = {{"ARTICLE"}};
      if (table.fileName == records::kCounterTable) rows = {{QVariant::fromValue<qint64>(100)}};
      makeTable(table.fileName, table.structure, rows);
    }
    for (const Document& document : fixture()) add(document);
  }

  void add(const Document& document) {
    {
      tCursor main;
      ASSERT_TRUE(main.open(records::kMainTable));
      ASSERT_TRUE(main.edit());
      ASSERT_TRUE(main.insertRecord());
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("ID"), QVariant::fromValue(document.id)));
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("Title"), text(document.title)));
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("Summary"), text(document.summary)));
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("CaseName"), text(document.caseName)));
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("Court"), text(document.court)));
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("DateMon"), number(document.month)));
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("DateDay"), number(document.day)));
      ASSERT_TRUE(main.setFieldValue(QStringLiteral("DateYear"), number(document.year)));
      ASSERT_TRUE(main.close()) << main.errorText().toStdString();
    }
    addDetails(records::kManufacturerTable, document.id, document.manufacturers);
    addDetails(records::kKeywordTable, document.id, document.keywords);
    addDetails(records::kNameTable, document.id, document.names);
  }

  void addDetails(const QString& table, qint64 id, const QStringList& values) {
    if (values.isEmpty()) return;
    tCursor cursor;
    ASSERT_TRUE(cursor.open(table));
    ASSERT_TRUE(cursor.edit());
    for (const QString& value : values) {
      ASSERT_TRUE(cursor.insertRecord());
      ASSERT_TRUE(cursor.setFieldValue(1, QVariant::fromValue(id)));
      ASSERT_TRUE(cursor.setFieldValue(2, value));
    }
    ASSERT_TRUE(cursor.close()) << cursor.errorText().toStdString();
  }

  // Sets field of the record whose first field is key (or the first record whose
  // first field is key and second is value, for a detail table).
  void change(const QString& table, qint64 key, const QString& field, const QVariant& value) {
    tCursor cursor;
    ASSERT_TRUE(cursor.open(table));
    ASSERT_TRUE(cursor.locate(1, QVariant::fromValue(key))) << table.toStdString() << " " << key;
    ASSERT_TRUE(cursor.edit());
    ASSERT_TRUE(cursor.setFieldValue(field, value));
    ASSERT_TRUE(cursor.close()) << cursor.errorText().toStdString();
  }

  // The IDs text finds in order; a failure fails the test.
  QVector<qint64> find(const QString& query, FullTextOrder order = FullTextOrder::Rank, qint64 limit = -1,
                       qint64* count = nullptr) {
    FullTextSearch search;
    FullTextHits hits;
    EXPECT_TRUE(search.run(query, order, limit, &hits))
        << query.toStdString() << ": " << search.errorText().toStdString();
    if (count) *count = hits.count;
    return hits.ids;
  }

  // Why the query is refused; a query that runs fails the test.
  static Status refusal(const QString& query) {
    FullTextSearch search;
    FullTextHits hits;
    EXPECT_FALSE(search.run(query, FullTextOrder::Rank, -1, &hits)) << query.toStdString() << " ran";
    return search.lastError();
  }

  static QVector<qint64> sorted(QVector<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  FullTextState state() {
    FullTextSearch search;
    FullTextState now;
    EXPECT_TRUE(search.state(&now)) << search.errorText().toStdString();
    return now;
  }

  // The server catalogue's schema, unquoted.
  static QString catalogueSchema() {
    const QString main = serverTableName(records::kMainTable);
    return main.mid(1, main.indexOf(QLatin1String("\".\"")) - 1);
  }
  // SQL run on the server as another program (or an administrator) would run it.
  static void onServer(const QString& sql) {
    server::Connection connection;
    Status why;
    ASSERT_TRUE(connection.open(qEnvironmentVariable("QUENNET_TEST_SERVER"), &why)) << why.message().toStdString();
    ASSERT_TRUE(connection.exec(sql)) << connection.lastError().message().toStdString();
  }
};

struct QueryCase {
  const char* query;
  QVector<qint64> ids;  // in any order
};

TEST_F(FullTextSearchTest, EachOperatorScopeAndFoldingFindsItsDocuments) {
  const QList<QueryCase> cases{
      {"silicone implant", {1}},
      {"silicone & rupture", {1}},
      {"silicone OR saline", {1, 2, 3, 5}},
      {"silicone AND NOT implant", {2, 3, 5}},
      {"silicone BUT NOT leaked", {1, 2, 5}},
      {"silicone -report", {1, 3, 5}},
      {"-silicone", {4, 6}},
      {"(saline OR straße) silicone", {2, 5}},
      {"\"breast implant\"", {1}},
      {"\"implant breast\"", {}},
      {"implant!", {1, 4}},
      {"implant*", {1, 4}},
      {"wom?n", {1, 4}},
      {"*cone", {1, 2, 3, 5}},
      {"*zzz*", {}},
      {"breast w/4 implant", {1}},
      {"breast w/5 implant", {1, 4}},
      {"implant w/5 breast", {1, 4}},
      {"breast pre/5 implant", {1, 4}},
      {"implant pre/5 breast", {}},
      {"\"breast surgery\" w/4 implant", {4}},  // three words between
      {"\"breast surgery\" w/3 implant", {}},
      {"(surgery OR rupture) w/1 implant", {1}},
      {"implant AND NOT (breast w/4 implant)", {4}},  // the sides in one field, too far apart
      {"title:silicone", {1}},
      {"summary:silicone", {2, 3}},
      {"keyword:silicone", {5}},
      {"manufacturer:dc", {1}},
      {"manufacturer:corning", {1}},
      {"manufacturer:baxter", {2}},
      {"case:acme", {2}},
      {"court:ninth", {3}},
      {"name:smith", {1}},
      {"summary:(breast w/5 implant)", {4}},
      {"title:(breast w/5 implant)", {1}},
      {"\"silicone leaked\"", {3}},
      {"title:\"gel leaked\"", {6}},
      {"STRASSE", {2}},
      {"strasse", {2}},
      {"resume", {2}},
      {"RÉSUMÉ", {2}},
      {"silicone date:1985..1990", {1, 2}},
      {"silicone date:>=3/1990", {1}},
      {"leaked date:<1995", {}},
      {"leaked OR date:1980", {3, 5, 6}},
      {"silicone id:2..3", {2, 3}},
      {"silicone -id:2..3", {1, 5}},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(sorted(find(QString::fromUtf8(c.query))), c.ids) << c.query;
}

TEST_F(FullTextSearchTest, RanksTitleOverSummaryAndOrdersByDateOrIdWithLimitAndCount) {
  // "leaked": the summary of 3, the title of 6.
  EXPECT_EQ(find("leaked"), (QVector<qint64>{6, 3}));
  EXPECT_EQ(find("silicone").value(0), 1);  // in a title; the others in a summary or a list
  EXPECT_EQ(find("silicone", FullTextOrder::Date), (QVector<qint64>{5, 2, 1, 3}));  // undated last
  EXPECT_EQ(find("silicone", FullTextOrder::Id), (QVector<qint64>{1, 2, 3, 5}));
  qint64 count = 0;
  EXPECT_EQ(find("silicone", FullTextOrder::Id, 2, &count), (QVector<qint64>{1, 2}));
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(find("silicone", FullTextOrder::Rank, 0, &count).isEmpty());  // the count alone
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(find("zebra", FullTextOrder::Rank, 10, &count).isEmpty());
  EXPECT_EQ(count, 0);
}

TEST_F(FullTextSearchTest, AQueryThatDoesNotParseIsRefusedWithItsColumn) {
  FullTextSearch search;
  FullTextHits hits;
  EXPECT_FALSE(search.run(QStringLiteral("silicone \"implant"), FullTextOrder::Rank, -1, &hits));
  EXPECT_EQ(search.lastError().code(), StatusCode::Syntax);
  EXPECT_EQ(search.errorColumn(), 10);
}

TEST_F(FullTextSearchTest, DocumentsAreReadAsTheIndexReadsThemInTheOrderGiven) {
  FullTextSearch search;
  QList<fulltext::DocumentText> documents;
  ASSERT_TRUE(search.documents({2, 99, 1}, &documents)) << search.errorText().toStdString();
  ASSERT_EQ(documents.size(), 2);
  EXPECT_EQ(documents[0].id, 2);
  EXPECT_EQ(documents[0].date, 19850101);
  EXPECT_EQ(documents[0].fields[int(fulltext::IndexField::CaseName)], QStringLiteral("Doe v. Acme"));
  EXPECT_EQ(documents[1].id, 1);
  EXPECT_EQ(documents[1].date, 19900315);
  EXPECT_TRUE(documents[1].fields[int(fulltext::IndexField::Manufacturer)].contains(QLatin1String("Dow Corning")));
  EXPECT_EQ(documents[1].fields[int(fulltext::IndexField::Name)], QStringLiteral("Smith"));
}

TEST_F(FullTextSearchTest, TheIndexFollowsPostsNewRecordsAndDeletionsWithTheirDetails) {
  ASSERT_EQ(find("appeals"), QVector<qint64>{3});  // the index is current from here
  change(records::kMainTable, 3, QStringLiteral("Title"), QStringLiteral("Zebra crossing"));
  EXPECT_EQ(find("zebra"), QVector<qint64>{3});
  EXPECT_TRUE(find("appeals").isEmpty());

  add({7, "Quokka sighting", "", "", "", 0, 0, 0, {}, {"MARSUPIAL"}, {}});
  EXPECT_EQ(find("quokka"), QVector<qint64>{7});
  EXPECT_EQ(find("keyword:marsupial"), QVector<qint64>{7});

  tCursor main;
  ASSERT_TRUE(main.open(records::kMainTable));
  ASSERT_TRUE(main.locate(1, QVariant::fromValue<qint64>(1)));
  QVector<QVariant> record;
  for (int i = 1; i <= main.structure().fields.size(); ++i) record << main.fieldValue(i);
  ASSERT_TRUE(main.close());
  const QVariant id = QVariant::fromValue<qint64>(1);
  LinkedDelete deletion(records::kMainTable, record,
                        {{records::kManufacturerTable, QStringLiteral("ID"), id},
                         {records::kKeywordTable, QStringLiteral("ID"), id},
                         {records::kNameTable, QStringLiteral("ID"), id}});
  ASSERT_TRUE(deletion.run()) << deletion.lastError().message().toStdString();
  EXPECT_TRUE(find("smith").isEmpty());
  EXPECT_TRUE(find("lupus").isEmpty());
  EXPECT_EQ(sorted(find("silicone")), (QVector<qint64>{2, 3, 5}));
}

TEST_F(FullTextSearchTest, TheIndexFollowsDetailRowsAndTheManufacturerList) {
  ASSERT_TRUE(find("platypus").isEmpty());
  addDetails(records::kKeywordTable, 3, {QStringLiteral("PLATYPUS")});
  EXPECT_EQ(find("keyword:platypus"), QVector<qint64>{3});
  {
    tCursor keys;
    ASSERT_TRUE(keys.open(records::kKeywordTable));
    ASSERT_TRUE(keys.locate(2, QStringLiteral("PLATYPUS")));
    ASSERT_TRUE(keys.edit());
    ASSERT_TRUE(keys.deleteRecord());
    ASSERT_TRUE(keys.close());
  }
  EXPECT_TRUE(find("platypus").isEmpty());

  {
    tCursor list;
    ASSERT_TRUE(list.open(records::kManufacturerList));
    ASSERT_TRUE(list.locate(1, QStringLiteral("DC")));
    ASSERT_TRUE(list.edit());
    ASSERT_TRUE(list.setFieldValue(2, QStringLiteral("Dow Widgets")));
    ASSERT_TRUE(list.close());
  }
  EXPECT_EQ(find("manufacturer:widgets"), QVector<qint64>{1});
  EXPECT_TRUE(find("corning").isEmpty());
}

TEST_F(FullTextSearchTest, AnImportIsFound) {
  ASSERT_TRUE(find("wallaby").isEmpty());
  const QString file = dir_.filePath(QStringLiteral("import.csv"));
  QFile csv(file);
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write(
      "ID,ItemType,DateMon,DateDay,DateYear,Title,Manufacturers,Keywords,Names\r\n"
      "20,ARTICLE,3,14,1993,Wallaby study,DC,,Jones\r\n");
  csv.close();
  Importer importer(catalogueLayout());
  Importer::Options options;
  options.addToLists = true;
  ASSERT_TRUE(importer.run(file, options)) << importer.report().text().toStdString();
  EXPECT_EQ(find("wallaby"), QVector<qint64>{20});
  EXPECT_EQ(find("name:jones"), QVector<qint64>{20});
  EXPECT_EQ(sorted(find("manufacturer:corning")), (QVector<qint64>{1, 20}));
}

TEST_F(FullTextSearchTest, APatternOfMoreWordsThanAQueryMayHoldIsRefusedAsSyntax) {
  QStringList names;
  for (int i = 0; i <= 5000; ++i) names << QStringLiteral("q%1").arg(i, 5, 10, QLatin1Char('0'));
  addDetails(records::kNameTable, 6, names);
  EXPECT_EQ(find("q0000?"), (QVector<qint64>{6}));  // ten words
  const Status tooMany = refusal(QStringLiteral("gel q?????"));
  EXPECT_EQ(tooMany.code(), StatusCode::Syntax) << tooMany.message().toStdString();
  EXPECT_TRUE(tooMany.message().contains(QLatin1String("column 5"))) << tooMany.message().toStdString();
}

// The helper: QUENNET_TEST_HELPER is "fulltext-post"; posts a new title for document
// 2 in the parent's catalogue and ends.
TEST(FullTextHelper, PostForTheParentTest) {
  if (qEnvironmentVariable("QUENNET_TEST_HELPER") != QLatin1String("fulltext-post"))
    GTEST_SKIP() << "runs only as the second process of the full-text tests";
  Session::current().setWorkDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR"));
  Session::current().setPrivDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR") + QStringLiteral("/priv"));
  ASSERT_TRUE(useParentsStore());
  tCursor main;
  ASSERT_TRUE(main.open(records::kMainTable));
  ASSERT_TRUE(main.locate(1, QVariant::fromValue<qint64>(2)));
  ASSERT_TRUE(main.edit());
  ASSERT_TRUE(main.setFieldValue(QStringLiteral("Title"), QStringLiteral("Wombat burrows")));
  ASSERT_TRUE(main.close()) << main.errorText().toStdString();
}

TEST_F(FullTextSearchTest, AnotherProcesssPostIsFoundByTheNextQuery) {
  ASSERT_TRUE(find("wombat").isEmpty());
  QProcess helper;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUENNET_TEST_HELPER"), QStringLiteral("fulltext-post"));
  environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), Session::current().workDir());
  helper.setProcessEnvironment(environment);
  helper.start(testBinary(), {QStringLiteral("--gtest_filter=FullTextHelper.*")});
  ASSERT_TRUE(helper.waitForFinished(60000));
  ASSERT_EQ(helper.exitCode(), 0) << helper.readAll().toStdString();
  EXPECT_EQ(find("wombat"), QVector<qint64>{2});
  EXPECT_TRUE(find("straße").isEmpty());
}

TEST_F(FullTextSearchTest, ChangesMarkedWhileTheIndexIsBehindAreTakenIn) {
  FullTextSearch search;
  ASSERT_TRUE(search.bringUpToDate()) << search.errorText().toStdString();
  EXPECT_EQ(state().kind, FullTextState::Kind::Current);
  change(records::kMainTable, 4, QStringLiteral("Summary"), QStringLiteral("an ocelot"));
  change(records::kMainTable, 5, QStringLiteral("Summary"), QStringLiteral("two ocelots"));
  const FullTextState behind = state();
  EXPECT_EQ(behind.kind, FullTextState::Kind::Behind);
  EXPECT_EQ(behind.waiting, 2);
  EXPECT_EQ(sorted(find("ocelot!")), (QVector<qint64>{4, 5}));
  EXPECT_EQ(state().kind, FullTextState::Kind::Current);
  EXPECT_TRUE(find("surgery").isEmpty());
}

TEST_F(FullTextSearchTest, AnIndexOfAnotherCatalogueStateIsBuiltAgain) {
  FullTextSearch search;
  ASSERT_TRUE(search.bringUpToDate()) << search.errorText().toStdString();
  // A detail table replaced whole by a copy, as a restore puts one back.
  makeTable(QStringLiteral("KEYSCOPY.DB"),
            [] {
              records::TableDefinition definition;
              records::findTableDefinition(records::kKeywordTable, &definition);
              return definition.structure;
            }(),
            {{QVariant::fromValue<qint64>(6), "KOALA"}});
  Table copy(QStringLiteral("KEYSCOPY.DB"));
  ASSERT_TRUE(copy.copy(records::kKeywordTable)) << copy.lastError().message().toStdString();
  const FullTextState outdated = state();
  EXPECT_NE(outdated.kind, FullTextState::Kind::Current);
  EXPECT_EQ(find("koala"), QVector<qint64>{6});
  EXPECT_TRUE(find("lupus").isEmpty());
  EXPECT_EQ(state().kind, FullTextState::Kind::Current);
}

TEST_F(FullTextSearchTest, ADamagedIndexIsFoundAndBuiltAgainNeverAnsweringNoneFound) {
  {
    FullTextSearch search;
    ASSERT_TRUE(search.bringUpToDate()) << search.errorText().toStdString();
  }
  if (onServerStore()) {
    // Rows lost from the index table.
    onServer(QStringLiteral("DELETE FROM \"%1\".quennet_fulltext WHERE id IN (1, 2)").arg(catalogueSchema()));
  } else {
    // The index file's first page (its tables) overwritten.
    QFile index(QDir(Session::current().workDir()).filePath(QStringLiteral("FULLTEXT.IDX")));
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    index.seek(100);
    index.write(QByteArray(4096, '\x5a'));
    index.close();
  }
  // As the next session finds it at open.
  FullTextSearch search;
  FullTextState found;
  if (search.state(&found)) {
    EXPECT_NE(found.kind, FullTextState::Kind::Current);
  }
  EXPECT_TRUE(search.bringUpToDate()) << search.errorText().toStdString();
  EXPECT_EQ(sorted(find("silicone")), (QVector<qint64>{1, 2, 3, 5}));
  EXPECT_EQ(state().kind, FullTextState::Kind::Current);
}

TEST_F(FullTextSearchTest, ARebuildReportsItsProgressAndAStoppedOneLeavesTheIndexAsItWas) {
  FullTextSearch search;
  QList<qint64> done;
  ASSERT_TRUE(search.rebuild([&](qint64 step, qint64 total) {
    EXPECT_EQ(total, 6);
    done << step;
    return true;
  })) << search.errorText().toStdString();
  ASSERT_FALSE(done.isEmpty());
  EXPECT_EQ(done.last(), 6);
  change(records::kMainTable, 6, QStringLiteral("Title"), QStringLiteral("Emu"));
  EXPECT_FALSE(search.rebuild([](qint64, qint64) { return false; }));
  EXPECT_FALSE(search.errorText().isEmpty());
  EXPECT_EQ(find("emu"), QVector<qint64>{6});
}

// A role that may only read the catalogue (and its index) searches an index that is
// current, and refuses with the reason, never a stale answer, when it is behind.
TEST_F(FullTextSearchTest, AReadOnlyUserSearchesACurrentIndexAndIsToldWhenItIsBehind) {
  if (!onServerStore()) GTEST_SKIP() << "the read-only role is the server's; a read-only folder is the folder store's";
  const QString reader = qEnvironmentVariable("QUENNET_TEST_SERVER_READER");
  if (reader.isEmpty()) GTEST_SKIP() << "the test server has no read-only role";
  FullTextSearch search;
  ASSERT_TRUE(search.bringUpToDate()) << search.errorText().toStdString();
  const QString schema = catalogueSchema();
  // Reading rights on the catalogue, and a private schema of the role's own.
  onServer(QStringLiteral("GRANT USAGE ON SCHEMA \"%1\" TO quennet_ro; GRANT SELECT ON ALL TABLES IN SCHEMA \"%1\" "
                          "TO quennet_ro; GRANT CREATE ON DATABASE quennet_test TO quennet_ro")
               .arg(schema));
  auto readOnly = std::make_unique<server::ServerStore>();
  Status why;
  const bool opened = readOnly->open(reader, schema, schema + QStringLiteral("_ro"), &why);
  onServer(QStringLiteral("REVOKE CREATE ON DATABASE quennet_test FROM quennet_ro"));
  ASSERT_TRUE(opened) << why.message().toStdString();
  Store& writer = currentStore();
  setCurrentStore(readOnly.get());
  EXPECT_EQ(sorted(find("silicone")), (QVector<qint64>{1, 2, 3, 5}));
  setCurrentStore(&writer);
  change(records::kMainTable, 6, QStringLiteral("Title"), QStringLiteral("Emu"));
  setCurrentStore(readOnly.get());
  const Status behind = refusal(QStringLiteral("emu"));
  EXPECT_EQ(behind.code(), StatusCode::ReadOnly);
  EXPECT_TRUE(behind.message().contains(QLatin1String("behind"))) << behind.message().toStdString();
  setCurrentStore(&writer);
  EXPECT_EQ(find("emu"), QVector<qint64>{6});  // the writer takes it in
  readOnly->connection().exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1_ro\" CASCADE").arg(schema));
  readOnly.reset();
}

// A team member who is not the catalogue's owner: the index's tables and triggers
// need the owner role, so a member is told so rather than shown nothing; once the
// owner has built the index, the member's posts are marked and taken in, and the
// member may build it again.
TEST_F(FullTextSearchTest, ATeamMemberPostsSearchesAndRebuildsAnIndexTheOwnerMade) {
  if (!onServerStore()) GTEST_SKIP() << "roles are the server's";
  const QString member = qEnvironmentVariable("QUENNET_TEST_SERVER_SECOND");
  if (member.isEmpty() || qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM").isEmpty())
    GTEST_SKIP() << "the test server has no second team member";
  const QString schema = catalogueSchema();
  auto memberStore = std::make_unique<server::ServerStore>();
  Status why;
  ASSERT_TRUE(memberStore->open(member, schema, schema + QStringLiteral("_member"), &why))
      << why.message().toStdString();
  Store& owner = currentStore();
  setCurrentStore(memberStore.get());
  const Status refused = refusal(QStringLiteral("silicone"));
  EXPECT_EQ(refused.code(), StatusCode::ReadOnly);
  EXPECT_TRUE(refused.message().contains(QLatin1String("owner role"))) << refused.message().toStdString();
  setCurrentStore(&owner);
  {
    FullTextSearch search;
    ASSERT_TRUE(search.bringUpToDate()) << search.errorText().toStdString();
  }
  setCurrentStore(memberStore.get());
  change(records::kMainTable, 5, QStringLiteral("Title"), QStringLiteral("Dingo"));
  EXPECT_EQ(find("dingo"), QVector<qint64>{5});
  {
    FullTextSearch search;
    EXPECT_TRUE(search.rebuild()) << search.errorText().toStdString();
  }
  EXPECT_EQ(find("dingo"), QVector<qint64>{5});
  EXPECT_TRUE(find("saline").isEmpty());
  memberStore->connection().exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1_member\" CASCADE").arg(schema));
  setCurrentStore(&owner);
}

}  // namespace
}  // namespace host::testing
