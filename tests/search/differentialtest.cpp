// The search run done by the product's table work against the record-by-record
// work (tests/reference): on seeded random catalogues and criteria, both run every
// step, each in a private folder of its own on the same catalogue, and after every
// step the four work tables, the wait texts, the boxes and the next step must be
// the same, and every work table must have its template's fields and key (some
// runs are compared only at their end, or not at all, so that a candidate table
// whose copy is deferred stays unread through them). Then the run goes on while
// another process adds documents. With QUENNET_TEST_STORE=server the catalogue is
// on the test server and each side has a store of its own on it, with a private
// schema of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSet>

#include "host/messages/messages.h"
#include "host/session.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/currentstore.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "search/criteriaquery.h"
#include "search/searchrun.h"
#include "search/tablework.h"
#include "tests/reference/recordbyrecordwork.h"
#include "tests/search/randomcatalogue.h"

namespace testing_search {
namespace {

const QStringList kWorkTables = {search::kCandidateTable, search::kAnswerTable, search::kHitTable, search::kPassTable};

// A table's records in record order, every field, as text.
QStringList contents(const QString& tableName) {
  QStringList records;
  host::tCursor cursor;
  if (!cursor.open(tableName)) return {QStringLiteral("cannot open: ") + cursor.errorText()};
  const int fields = cursor.structure().fields.size();
  cursor.scan([&] {
    QStringList values;
    for (int field = 1; field <= fields; ++field) values << cursor.fieldValue(field).toString();
    records << values.join(QLatin1Char('|'));
    return true;
  });
  return records;
}

QString structureText(const host::TableStructure& structure) {
  QStringList fields;
  for (const host::FieldDef& field : structure.fields)
    fields << QStringLiteral("%1 %2 %3").arg(field.name.toUpper(), host::fieldTypeCode(field.type)).arg(field.size);
  return fields.join(QStringLiteral(", ")) + QStringLiteral("; key ") + host::keyKindCode(structure.keyKind) +
         QStringLiteral(" of %1").arg(structure.keyFieldCount);
}

// How each work table differs from the template it was made from: its fields, key
// and index are the template's after every step, whatever wrote the table.
QStringList structureDepartures() {
  QStringList departures;
  for (const QString& table : kWorkTables) {
    records::TableDefinition definition;
    const QString fileName = QString(table).remove(QStringLiteral(":PRIV:"));
    if (!records::findTableDefinition(fileName, &definition)) {
      departures << table + QStringLiteral(": no template");
      continue;
    }
    host::tCursor cursor;
    if (!cursor.open(table)) {
      departures << table + QStringLiteral(": cannot open: ") + cursor.errorText();
      continue;
    }
    const QString expected = structureText(definition.structure);
    const QString found = structureText(cursor.structure());
    if (found != expected) departures << table + QStringLiteral(" is ") + found + QStringLiteral(", not ") + expected;
  }
  return departures;
}

// One way of running the search: its private folder, work, variables and context.
struct Side {
  QString privDir;
  host::Store* store = nullptr;  // on the server: the side's own, else the folder store
  search::TableWork* work;
  search::SearchVars vars;
  std::unique_ptr<TestContext> context;
  host::RecordingSink sink;

  void enter() {
    host::Session::current().setPrivDir(privDir);
    if (store) host::setCurrentStore(store);
    search::useTableWork(work);
    host::setMessageSink(&sink);
  }
  // What the last step left: work tables, wait texts, boxes, next step.
  QStringList state() {
    QStringList lines = {QStringLiteral("next: ") + vars.searchStep};
    for (const QString& table : kWorkTables)
      lines << table + QStringLiteral(": ") + contents(table).join(QLatin1Char(';'));
    lines << QStringLiteral("waits: ") + context->waitTexts.join(QLatin1Char(';'));
    lines << QStringLiteral("boxes: ") + boxes(sink).join(QLatin1Char(';'));
    context->waitTexts.clear();
    sink.clear();
    return lines;
  }
};

QString describe(const Criteria& criteria) {
  QStringList parts;
  for (auto it = criteria.begin(); it != criteria.end(); ++it)
    parts << it.key() + QStringLiteral("=\"") + it.value().toString() + QLatin1Char('"');
  return parts.join(QLatin1Char(' '));
}

class SearchDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid() && referencePriv_.isValid() && setWisePriv_.isValid());
    host::Session::current().setWorkDir(work_.path());
    reference_.privDir = referencePriv_.path();
    reference_.work = &recordByRecord_;
    setWise_.privDir = setWisePriv_.path();
    setWise_.work = nullptr;  // the product's own
    if (qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server")) {
      if (!host::testing::ServerCatalogue::serverRuns())
        GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
      host::Status why;
      ASSERT_TRUE(server_.open(&why)) << why.message().toStdString();
      setWiseStore_ = std::make_unique<host::server::ServerStore>();
      ASSERT_TRUE(setWiseStore_->open(qEnvironmentVariable("QUENNET_TEST_SERVER"), server_.schema(),
                                      setWisePrivateSchema(), &why))
          << why.message().toStdString();
      reference_.store = server_.store();
      setWise_.store = setWiseStore_.get();
      // The writer process finds the catalogue by name.
      qputenv("QUENNET_TEST_SERVER_SCHEMA", server_.schema().toUtf8());
      reference_.enter();
    }
    ASSERT_TRUE(createCatalogueTables());
    for (Side* side : {&reference_, &setWise_}) {
      side->enter();
      ASSERT_TRUE(createWorkTables());
    }
  }
  void TearDown() override {
    search::useTableWork(nullptr);
    host::setMessageSink(nullptr);
    if (!setWiseStore_) return;
    host::setCurrentStore(server_.store());
    setWiseStore_.reset();
    host::testing::ServerCatalogue::drop({setWisePrivateSchema()});
    server_.close();
  }
  QString setWisePrivateSchema() const { return server_.schema() + QStringLiteral("_setwise"); }

  // When runBoth compares the two sides. Reading a work table makes a copy deferred
  // onto it, so only runs left alone take a deferred candidate table through their
  // later steps (AtEnd) and on into the next run (Never: that run's comparisons
  // check what this one handed on).
  enum class Compare { EveryStep, AtEnd, Never };

  // Runs one search both ways, step by step as runSearch takes them, and compares.
  void runBoth(const Criteria& criteria, const QString& label, Compare when = Compare::EveryStep) {
    const bool everyStep = when == Compare::EveryStep;
    for (Side* side : {&reference_, &setWise_}) side->context = std::make_unique<TestContext>(criteria);
    const auto compare = [&](const QString& after) {
      reference_.enter();
      const QStringList expected = reference_.state();
      const QString referenceDepartures = structureDepartures().join(QLatin1Char('\n'));
      EXPECT_TRUE(referenceDepartures.isEmpty())
          << "record by record: " << label.toStdString() << " after " << after.toStdString() << "\n"
          << referenceDepartures.toStdString();
      setWise_.enter();
      ASSERT_EQ(setWise_.state(), expected) << label.toStdString() << " after " << after.toStdString() << "\n"
                                            << describe(criteria).toStdString();
      const QString departures = structureDepartures().join(QLatin1Char('\n'));
      ASSERT_TRUE(departures.isEmpty()) << label.toStdString() << " after " << after.toStdString() << "\n"
                                        << departures.toStdString();
    };
    for (Side* side : {&reference_, &setWise_}) {
      side->enter();
      search::emptyTable(search::kHitTable);
      side->vars.searchStep = search::step::Dates;
    }
    if (everyStep) compare(QStringLiteral("the start"));
    while (reference_.vars.searchStep != search::step::Done) {
      const QString step = reference_.vars.searchStep;
      for (Side* side : {&reference_, &setWise_}) {
        side->enter();
        search::runSearchStep(side->vars, *side->context);
      }
      if (everyStep) compare(step);
      if (HasFatalFailure()) return;
    }
    for (Side* side : {&reference_, &setWise_}) {
      side->enter();
      search::showSearchResult(side->vars);
    }
    if (when != Compare::Never) compare(QStringLiteral("the closing box"));
  }

  QTemporaryDir work_, referencePriv_, setWisePriv_;
  host::testing::ServerCatalogue server_;  // on the server: the catalogue, and the reference side's store
  std::unique_ptr<host::server::ServerStore> setWiseStore_;
  reference::RecordByRecordWork recordByRecord_;
  Side reference_, setWise_;
};

// Seeded catalogues of a few hundred documents, each searched with many criteria;
// the work tables carry over from run to run, as in one session.
TEST_F(SearchDifferentialTest, EveryStepLeavesWhatTheRecordByRecordStepsLeave) {
  QRandomGenerator random(20261222);
  qint32 nextId = 1;
  for (int catalogue = 0; catalogue < 6; ++catalogue) {
    const int documents = 150 + random.bounded(150);
    ASSERT_TRUE(makeRandomCatalogue(random, nextId, documents));
    nextId += documents;
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
      // A candidate table still deferred reads the main table as it is now, so the
      // last run on a catalogue is compared before the next catalogue is added.
      const Compare when = run % 4 == 2 || run == kRuns - 1 ? Compare::AtEnd
                           : run % 4 == 3                   ? Compare::Never
                                                            : Compare::EveryStep;
      runBoth(randomCriteria(random), QStringLiteral("catalogue %1, run %2").arg(catalogue).arg(run), when);
      if (HasFatalFailure()) return;
    }
  }
}

// The hit table's IDs.
QSet<qint64> hitIds() {
  QSet<qint64> ids;
  for (const QString& record : contents(search::kHitTable)) ids.insert(record.toLongLong());
  return ids;
}

// While another process adds documents, every run reads one state of the catalogue:
// the documents that were there before are found as without the writer, and each
// document added is found only where the record-by-record search over the final
// catalogue finds it too. No run fails.
TEST_F(SearchDifferentialTest, RunsWhileAnotherProcessAddsDocuments) {
  QRandomGenerator random(7);
  ASSERT_TRUE(makeRandomCatalogue(random, 1, 300));
  QList<Criteria> criteria;
  QList<QSet<qint64>> before;
  while (criteria.size() < 25) {
    criteria << randomCriteria(random);
    reference_.enter();
    reference_.context = std::make_unique<TestContext>(criteria.last());
    search::runSearch(reference_.vars, *reference_.context);
    before << hitIds();
  }

  QProcess writer;
  writer.start(QStringLiteral(QUENNET_BINARY_DIR "/tests/search/catalogue_writer"),
               {work_.path(), QStringLiteral("100000"), QStringLiteral("120")});
  ASSERT_TRUE(writer.waitForReadyRead(10000)) << "the writer did not start";
  QList<QSet<qint64>> during;
  setWise_.enter();
  for (const Criteria& c : criteria) {
    setWise_.context = std::make_unique<TestContext>(c);
    setWise_.sink.clear();
    search::runSearch(setWise_.vars, *setWise_.context);
    for (const QString& box : boxes(setWise_.sink))
      EXPECT_FALSE(box.contains(QStringLiteral("Query Failed")) || box.contains(QStringLiteral("Could Not Read")))
          << box.toStdString();
    during << hitIds();
  }
  ASSERT_TRUE(writer.waitForFinished(60000));
  ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

  for (int i = 0; i < criteria.size(); ++i) {
    reference_.enter();
    reference_.context = std::make_unique<TestContext>(criteria[i]);
    search::runSearch(reference_.vars, *reference_.context);
    const QSet<qint64> after = hitIds();
    QSet<qint64> old, added;
    for (qint64 id : during[i]) (id < 100000 ? old : added).insert(id);
    EXPECT_EQ(old, before[i]) << describe(criteria[i]).toStdString();
    EXPECT_TRUE(after.contains(added)) << describe(criteria[i]).toStdString();
  }
}

}  // namespace
}  // namespace testing_search
