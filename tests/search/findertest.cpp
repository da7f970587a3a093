// FINDER and the wait form as real widgets (offscreen): what the form shows when it
// opens, its buttons, and a search run started by pushing Run Search.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProgressBar>

#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formhost.h"
#include "host/forms/formruntime.h"
#include "host/messages/messages.h"
#include "host/searches/searchdigest.h"
#include "host/searches/searchlog.h"
#include "host/searches/searchrunner.h"
#include "host/session.h"
#include "host/store/lockholder.h"
#include "host/tables/table.h"
#include "host/transfer/lastsearch.h"
#include "search/criteriaquery.h"
#include "search/finder.h"
#include "search/procwait.h"
#include "search/searchmodule.h"
#include "servercatalogue.h"
#include "tests/search/searchfixture.h"

namespace testing_search {
namespace {

// QApplication keeps references to argc and argv, so these are static and live as long as it does.
// The first call creates the one instance a process may have.
QApplication& application() {
  static int argc = 1;
  static char name[] = "search_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// The value of the first widget with this object name in any form not yet deleted.
QVariant shownValue(const QString& objectName) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == objectName) return host::FormObject(widget).value();
  // A text no field holds, so that a missing widget can be told from a blank one.
  return QStringLiteral("(not shown)");
}

// Records boxes, and what the wait form shows while each box is up.
class WatchingSink : public host::RecordingSink {
 public:
  // The text is read during the call, while the box would be up; after the run the wait form is
  // already closed. Other kinds of box are recorded by the base class without a wait text.
  void info(const QString& title, const QString& text) override {
    RecordingSink::info(title, text);
    waitTextAtBox.append(shownValue(QStringLiteral("WAITMESSAGE")).toString());
  }
  QStringList waitTextAtBox;
};

const QStringList kUpperCaseFields = {"DocumentTitle", "DocumentSource", "PublicationName", "VolumeNumber",
                                      "IssueNumber",   "CourtName",      "CaseNumber",      "CourtCaseName",
                                      "SeeAlso",       "Summary",        "CrossReferences", "DocName1",
                                      "DocName2",      "DocName3",       "DocName4",        "DocName5"};

class FinderTest : public ::testing::Test {
 protected:
  // The application must exist before a form creates widgets, and the sink is set before FINDER
  // opens so that boxes shown on opening are recorded too.
  void SetUp() override {
    application();
    if (noServerForTheRun()) GTEST_SKIP() << "No test server: scripts/test starts one";
    ASSERT_TRUE(catalogue_.isValid());
    // The static initializer registers the module once per process, however many tests run.
    static const bool registered = (registerSearchModule(), true);
    (void)registered;
    host::setMessageSink(&sink_);
    ASSERT_TRUE(finder_.open("Finder.FDL"));
  }
  // Runs after a skipped or failed SetUp as well, so finder_ may not be open; a test may also have
  // closed it.
  void TearDown() override {
    if (finder_.isOpen()) finder_.close();
    // Closed forms wait for a deferred delete, and no event loop runs between tests. Without this,
    // shownValue could find a widget left over from an earlier test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host::setMessageSink(nullptr);
  }

  host::Form& form() { return *finder_.form(); }
  void set(const QString& name, const QVariant& value) {
    ASSERT_TRUE(finder_.object(name).setValue(value)) << name.toStdString();
  }
  QString value(const QString& name) { return finder_.object(name).value().toString(); }
  void push(const QString& button) {
    auto* widget = form().page()->findChild<QAbstractButton*>(button);
    ASSERT_NE(widget, nullptr) << button.toStdString();
    widget->click();
  }
  // Motions in a court with manufacturer BM: document 6 alone.
  void runMotionSearch() {
    set("DocumentTitle", "motion");
    set("CourtName", "court");
    set("Manuf1", "BM");
    push("RunSearchButton");
  }
  bool allCriteriaBlank() {
    for (const QString& name : search::criteriaFieldNames())
      if (!value(name).isEmpty()) return false;
    return true;
  }

  // Members are destroyed in reverse order: the form handle goes first, then the sink, then the
  // catalogue.
  SearchCatalogue catalogue_;
  WatchingSink sink_;
  host::FormHandle finder_;
};

TEST_F(FinderTest, OpensWithBlankCriteriaAndListsFromTheLookupTables) {
  ASSERT_EQ(search::criteriaFieldNames().size(), 33);
  // The set drops duplicates, so an equal size proves that no field name is listed twice.
  ASSERT_EQ(QSet<QString>(search::criteriaFieldNames().begin(), search::criteriaFieldNames().end()).size(), 33);
  for (const QString& name : search::criteriaFieldNames())
    EXPECT_TRUE(finder_.object(name).isValid()) << name.toStdString();
  EXPECT_TRUE(allCriteriaBlank());
  EXPECT_EQ(finder_.object("DocumentType").entries(), (QStringList{"PLEADINGS", "WITNESSES"}));
  for (int slot = 1; slot <= 5; ++slot) {
    const QString n = QString::number(slot);
    EXPECT_EQ(finder_.object("KeyWord" + n).entries(), (QStringList{"LUPUS", "RUPTURE"}));
    // The fixture's manufacturer list is empty: the stored "BM".."NA" must not show.
    EXPECT_TRUE(finder_.object("Manuf" + n).entries().isEmpty());
  }
  for (const char* button : {"RunSearchButton", "ResetSearchButton", "DoneButton"})
    EXPECT_NE(form().page()->findChild<QAbstractButton*>(button), nullptr) << button;
}

// The manufacturer lists show each code with its name and set the code alone when
// one is picked, so a search still compares codes; a code without a name shows bare.
TEST_F(FinderTest, ManufacturerListsShowTheNamesAndPickingSetsTheCode) {
  finder_.close();
  host::tCursor makers;
  ASSERT_TRUE(makers.open(QStringLiteral("MANULIST.DB")) && makers.edit());
  for (const auto& [code, name] : {std::pair{"DC", ""}, std::pair{"BX", "Baxter Healthcare"}}) {
    ASSERT_TRUE(makers.insertRecord() && makers.setFieldValue(1, QString::fromLatin1(code)));
    if (*name) {
      ASSERT_TRUE(makers.setFieldValue(2, QString::fromLatin1(name)));
    }
    ASSERT_TRUE(makers.updateRecord());
  }
  ASSERT_TRUE(makers.close());
  ASSERT_TRUE(finder_.open("Finder.FDL"));

  for (int slot = 1; slot <= 5; ++slot) {
    const QString n = QString::number(slot);
    EXPECT_EQ(finder_.object("Manuf" + n).entries(), (QStringList{"BX", "DC"}));
    auto* list = qobject_cast<QComboBox*>(finder_.object("Manuf" + n).editor());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("BX  Baxter Healthcare"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("DC"));
  }
  auto* list = qobject_cast<QComboBox*>(finder_.object("Manuf2").editor());
  // What the list does when the user picks the first entry: it becomes current (its
  // shown text in the edit line), then the list says it was activated. (A key event
  // sent here would leave an input device behind that outlives the application.)
  list->setCurrentIndex(0);
  emit list->activated(0);
  EXPECT_EQ(list->currentText(), QStringLiteral("BX"));
  EXPECT_EQ(value("Manuf2"), "BX");
}

// A host without a main window that counts what the forms ask of it.
class CountingHost : public host::FormHost {
 public:
  QMdiArea* formArea() override { return nullptr; }
  void maximizeApplication() override {}
  void hideToolBar() override { ++toolBarHidden; }
  void quitApplication() override {}
  void hint(const QString&) override {}
  int toolBarHidden = 0;
};

TEST_F(FinderTest, ArrivingHidesTheToolBarAndMaximizes) {
  // SetUp opened FINDER under the default host, so it is opened again once the counting host is in
  // place.
  finder_.close();
  CountingHost counting;
  host::setFormHost(&counting);
  ASSERT_TRUE(finder_.open("Finder.FDL"));
  EXPECT_EQ(counting.toolBarHidden, 1);
  EXPECT_TRUE(form().runtime()->window()->windowState() & Qt::WindowMaximized);
  // The form is closed and the host reset before counting goes out of scope, as the global host
  // still points to it.
  finder_.close();
  host::setFormHost(nullptr);
}

TEST_F(FinderTest, TextAndNameFieldsHoldUpperCase) {
  for (const QString& name : kUpperCaseFields) {
    set(name, "pleadings, smith");
    EXPECT_EQ(value(name), "PLEADINGS, SMITH") << name.toStdString();
  }
}

TEST_F(FinderTest, OnlyTheFormsOwnOpenBlanksTheCriteria) {
  set("DocumentTitle", "SILICONE");
  // An open event that names another object must leave the criteria alone; the event without a
  // target, sent next, is the form's own and blanks them.
  form().open(host::Event("Manuf1"));
  EXPECT_EQ(value("DocumentTitle"), "SILICONE");
  form().open(host::Event());
  EXPECT_TRUE(allCriteriaBlank());
}

TEST_F(FinderTest, RunSearchShowsProgressAndTheResultAndKeepsTheCriteria) {
  set("DocumentTitle", "motion");
  set("CourtName", "court");
  set("Manuf1", "BM");
  push("RunSearchButton");
  EXPECT_EQ(boxes(sink_), (QStringList{"ATTENTION: 1 Matching records\nwere found!"}));
  // The three criteria narrow each other: document 6 is the one that meets them all.
  EXPECT_EQ(tableIds(search::kHitTable), (QList<qint32>{6}));
  // The box comes while the wait form still shows the last step; then it closes.
  EXPECT_EQ(sink_.waitTextAtBox, (QStringList{"Checking Names"}));
  // The wait form is closed but its widgets still await deletion; they must go before shownValue
  // can report them missing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shownValue("WAITMESSAGE").toString(), "(not shown)");
  ASSERT_TRUE(finder_.isOpen());
  EXPECT_EQ(value("DocumentTitle"), "MOTION");
  EXPECT_EQ(value("Manuf1"), "BM");
}

TEST_F(FinderTest, RunSearchNotesTheCriteriaTypedForAnExportOfItsHits) {
  set("DocumentTitle", "motion");
  set("CourtName", "court");
  set("Manuf1", "BM");
  push("RunSearchButton");
  host::LastSearch search;
  ASSERT_TRUE(host::LastSearch::load(&search));
  // Only filled fields are noted, in an order other than the one they were set in: Manuf1 comes
  // first though it was typed last. The texts are the upper-case ones the fields hold.
  EXPECT_EQ(search.criteria,
            (QList<QPair<QString, QString>>{{"Manuf1", "BM"}, {"CourtName", "COURT"}, {"DocumentTitle", "MOTION"}}));
  EXPECT_EQ(search.found, 1);
  EXPECT_EQ(search.catalogueFolder, QDir::toNativeSeparators(host::Session::current().workDir()));
  EXPECT_LE(search.time.secsTo(QDateTime::currentDateTime()), 60);
}

TEST_F(FinderTest, RunSearchReportsAnInvalidDateAsEntered) {
  set("StartMonth", 2);
  set("StartDay", 30);
  set("StartYear", 93);
  push("RunSearchButton");
  // The bad date does not stop the run: its box comes first, with month and day padded to two
  // digits, and the usual result box follows.
  EXPECT_EQ(boxes(sink_),
            (QStringList{"ERROR: Start Date : 02/30/93\nIs INVALID!", "ATTENTION: No matching records\nwere found!"}));
}

// The six date fields take digits only; a year of four digits fits.
TEST_F(FinderTest, DateFieldsTakeDigitsOnly) {
  for (const char* name : {"StartMonth", "StartDay", "StartYear", "EndMonth", "EndDay", "EndYear"}) {
    for (const char* refused : {"0'", "'", "1a", "-1", " 1", "1.5"})
      EXPECT_FALSE(finder_.object(name).setValue(QString::fromLatin1(refused))) << name << " took " << refused;
    EXPECT_EQ(value(name), "") << name;
    set(name, "12");
    EXPECT_EQ(value(name), "12") << name;
  }
  EXPECT_FALSE(finder_.object("StartMonth").setValue("123"));
  set("StartYear", "1993");
  EXPECT_EQ(value("StartYear"), "1993");
}

// An end date alone is left out, as without any date, and the status line says so
// until a run that has a start date.
TEST_F(FinderTest, AnEndDateWithoutAStartDateIsNotUsedAndTheStatusLineSaysSo) {
  const QString notice = "The end date was not used without a start date: give a start year too";
  set("EndMonth", 1);
  set("EndYear", 93);
  push("RunSearchButton");
  const qsizetype all = tableIds(QStringLiteral("TAVOMAIN.DB")).size();
  EXPECT_EQ(boxes(sink_), QStringList{QStringLiteral("ATTENTION: %1 Matching records\nwere found!").arg(all)});
  EXPECT_EQ(sink_.currentStatus(), notice);
  sink_.clear();
  push("RunSearchButton");
  EXPECT_EQ(sink_.entries().size(), 1) << "said once, not again at each run";
  set("StartYear", 93);
  set("EndYear", 94);
  push("RunSearchButton");
  EXPECT_EQ(sink_.currentStatus(), "") << "a run with a start date uses the end date";
}

TEST_F(FinderTest, ResetSearchBlanksTheCriteriaAndKeepsTheHits) {
  set("DocumentType", "WITNESSES");
  set("StartYear", 93);
  set("EndYear", 94);
  set("KeyWord2", "RUPTURE");
  set("DocName5", "DOE");
  push("RunSearchButton");
  ASSERT_EQ(tableIds(search::kHitTable), (QList<qint32>{3}));
  push("ResetSearchButton");
  EXPECT_TRUE(allCriteriaBlank());
  // Read from the table itself: the reset touches the form's fields, not the hits of the last run.
  EXPECT_EQ(tableIds(search::kHitTable), (QList<qint32>{3}));
}

TEST_F(FinderTest, DoneClosesTheForm) {
  push("DoneButton");
  EXPECT_FALSE(finder_.isOpen());
}

TEST_F(FinderTest, WaitFormShowsItsTextBesideABusyIndicator) {
  host::FormHandle wait;
  ASSERT_TRUE(wait.open("ProcWait.FDL"));
  auto* busy = wait.form()->page()->findChild<QProgressBar*>();
  ASSERT_NE(busy, nullptr);
  // Equal limits of 0 are how QProgressBar is told to show a busy indicator instead of a
  // percentage.
  EXPECT_EQ(busy->minimum(), 0);
  EXPECT_EQ(busy->maximum(), 0);
  search::showWaitText(wait, "Running Query 1");
  EXPECT_EQ(wait.object("WAITMESSAGE").value().toString(), "Running Query 1");
  wait.close();
  search::showWaitText(wait, "after close");  // a closed wait form is left alone
}

// The real FINDER on a catalogue on the server (the same documents, made through the
// server store) finds, search by search, the IDs it finds on the folder catalogue.
// Each run goes into the catalogue's search log: who, where, the criteria as they
// were typed (as the export's note has them), the count shown and the digest of the
// hit table's IDs.
TEST_F(FinderTest, RunSearchLogsWhoWhereTheCriteriaTheCountAndTheDigestOfTheHits) {
  runMotionSearch();
  set("Manuf1", "");
  push("RunSearchButton");
  const QList<qint32> secondHits = tableIds(search::kHitTable);
  ASSERT_GT(secondHits.size(), 1);

  host::SearchLog log;
  QList<host::SearchLogEntry> entries;
  ASSERT_TRUE(log.entries(0, &entries)) << log.lastError().message().toStdString();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[1].text, "Manuf1=\"BM\" CourtName=\"COURT\" DocumentTitle=\"MOTION\"");
  EXPECT_EQ(entries[1].found, 1);
  EXPECT_EQ(entries[1].digest, host::searchDigest({6}));
  EXPECT_EQ(entries[0].text, "CourtName=\"COURT\" DocumentTitle=\"MOTION\"");
  EXPECT_EQ(entries[0].found, secondHits.size());
  EXPECT_EQ(entries[0].digest, host::searchDigest(QList<qint64>(secondHits.begin(), secondHits.end())));
  for (const host::SearchLogEntry& entry : entries) {
    EXPECT_EQ(entry.kind, host::SearchKind::Criteria);
    EXPECT_EQ(entry.user, host::LockHolder::self().user);
    EXPECT_EQ(entry.machine, host::LockHolder::self().host);
  }
  EXPECT_EQ(sink_.currentStatus(), "");  // a log written says nothing
}

// A log that cannot be written (here a table of another structure under its name)
// is said on the status line; the run finds, shows and leaves its hits as ever.
TEST_F(FinderTest, ALogThatCannotBeWrittenIsSaidAndTheSearchStillGivesItsHits) {
  host::TableStructure other;
  other.fields = {{QStringLiteral("Note"), host::FieldType::Alpha, 10}};
  ASSERT_TRUE(host::Table(host::kSearchLogTable).create(other));
  runMotionSearch();
  EXPECT_EQ(boxes(sink_), (QStringList{"ATTENTION: 1 Matching records\nwere found!"}));
  EXPECT_EQ(tableIds(search::kHitTable), (QList<qint32>{6}));
  EXPECT_TRUE(sink_.currentStatus().startsWith("The search log could not be written: "))
      << sink_.currentStatus().toStdString();
  host::LastSearch last;
  ASSERT_TRUE(host::LastSearch::load(&last));
  EXPECT_EQ(last.found, 1);
}

// Saved criteria run again through FINDER itself: the form shows them, finds the
// same documents and logs the run as its own.
TEST_F(FinderTest, SavedCriteriaRunAgainFindTheSameDocuments) {
  set("DocumentTitle", "motion");
  set("CourtName", "court");
  push("RunSearchButton");
  const QList<qint32> hits = tableIds(search::kHitTable);
  ASSERT_FALSE(hits.isEmpty());
  host::SearchLog log;
  QList<host::SearchLogEntry> entries;
  ASSERT_TRUE(log.entries(0, &entries));
  ASSERT_EQ(entries.size(), 1);
  const QString text = entries[0].text;
  finder_.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(search::emptyTable(search::kHitTable));
  sink_.clear();

  QString failure;
  ASSERT_TRUE(host::SearchRunner::run(host::SearchKind::Criteria, text, &failure)) << failure.toStdString();
  EXPECT_EQ(boxes(sink_), (QStringList{closingBox(hits)}));
  EXPECT_EQ(tableIds(search::kHitTable), hits);
  host::Form* finder = nullptr;
  for (host::Form* form : host::openForms())
    if (form->fileName() == "Finder.FDL") finder = form;
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->value("DocumentTitle").toString(), "MOTION");
  EXPECT_EQ(finder->value("CourtName").toString(), "COURT");
  EXPECT_TRUE(finder->value("Summary").toString().isEmpty());
  ASSERT_TRUE(log.entries(0, &entries));
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].text, text);
  EXPECT_EQ(entries[0].digest, entries[1].digest);

  // Again while that FINDER is open with other criteria: they are replaced, not added to.
  ASSERT_TRUE(finder->setValue("Summary", "nothing like this"));
  sink_.clear();
  ASSERT_TRUE(host::SearchRunner::run(host::SearchKind::Criteria, text, &failure)) << failure.toStdString();
  EXPECT_EQ(tableIds(search::kHitTable), hits);
  EXPECT_TRUE(finder->value("Summary").toString().isEmpty());
  delete finder;

  EXPECT_FALSE(host::SearchRunner::run(host::SearchKind::Criteria, "NoSuchField=\"X\"", &failure));
  EXPECT_EQ(failure, "FINDER has no criteria field NoSuchField");
  EXPECT_FALSE(host::SearchRunner::run(host::SearchKind::Criteria, "DocumentTitle=\"X", &failure));
  EXPECT_EQ(failure, "The saved criteria cannot be read: Unbalanced quote at column 17");
}

// The real FINDER on a catalogue on the server (the same documents, made through the
// server store) finds, search by search, the IDs it finds on the folder catalogue.
TEST_F(FinderTest, ACatalogueOnAServerFindsWhatTheFolderCatalogueFinds) {
  // Checked here as well because this test needs a server even when the rest of the run uses a
  // folder catalogue.
  if (!host::testing::ServerCatalogue::serverRuns())
    GTEST_SKIP() << "No test server: QUENNET_TEST_SERVER is not set (scripts/test starts one)";
  const QList<Criteria> searches = {
      {{"DocumentTitle", "motion"}, {"CourtName", "court"}, {"Manuf1", "BM"}},
      {{"DocumentType", "WITNESSES"}, {"StartYear", 93}, {"EndYear", 94}, {"KeyWord2", "RUPTURE"}, {"DocName5", "DOE"}},
      {{"StartMonth", 2}, {"StartYear", 93}, {"EndMonth", 2}, {"EndYear", 93}},
      {{"DocumentType", "ARTICLE,MEDICAL"}},
      {{"DocumentTitle", "GEL"}},
      {{"DocumentTitle", "A, B"}},
      {{"SeeAlso", "1..2"}},
      {{"Manuf1", "BM"}, {"Manuf2", "DC"}},
      {{"KeyWord1", "LUPUS"}},
      {{"DocName1", "SMITH"}},
      {{"DocumentTitle", "MOTION"}, {"KeyWord1", "RUPTURE"}},
      {{"DocName1", "DR."}},
      {{"DocumentTitle", QString::fromUtf8("E\xCC\x81TUDE")}},
      {{"DocName1", QString::fromUtf8("RENE\xCC\x81")}},
      {}};
  // Each search's IDs found and the boxes it showed.
  using Outcome = QPair<QList<qint32>, QStringList>;
  // Works on whichever form finder_ has open, so the same code serves both catalogues. FINDER
  // keeps its criteria after a run and the sink keeps its boxes, so both are cleared before each
  // search.
  const auto runAll = [&] {
    QList<Outcome> outcomes;
    for (const Criteria& criteria : searches) {
      sink_.clear();
      push("ResetSearchButton");
      for (auto it = criteria.begin(); it != criteria.end(); ++it) set(it.key(), it.value());
      push("RunSearchButton");
      outcomes << Outcome{tableIds(search::kHitTable), boxes(sink_)};
    }
    return outcomes;
  };
  const QList<Outcome> onFolder = runAll();
  // Known IDs are checked first, because two runs that both found nothing would also agree with
  // each other.
  ASSERT_EQ(onFolder.value(0).first, (QList<qint32>{6}));
  ASSERT_EQ(onFolder.value(1).first, (QList<qint32>{3}));
  ASSERT_EQ(onFolder.value(12).first, (QList<qint32>{13}));
  // Closed before the store changes, so that the form opened below reads its lists and documents
  // from the server.
  finder_.close();

  host::testing::ServerCatalogue server;
  host::Status why;
  ASSERT_TRUE(server.open(&why)) << why.message().toStdString();
  // Must come after server.open, or the documents would be made in the folder store.
  const SearchCatalogue onServerCatalogue;  // the same documents, through the server store
  ASSERT_TRUE(onServerCatalogue.isValid());
  ASSERT_TRUE(finder_.open("Finder.FDL"));
  const QList<Outcome> onServer = runAll();
  // value(i) gives an empty outcome for a missing index, so a short list shows up as a difference
  // and not as a crash.
  for (int i = 0; i < searches.size(); ++i) {
    EXPECT_EQ(onServer.value(i).first, onFolder.value(i).first) << "search " << i;
    EXPECT_EQ(onServer.value(i).second, onFolder.value(i).second) << "search " << i;
  }
  // Closed while the server catalogue still exists; the local objects behind it are destroyed when
  // the test returns.
  finder_.close();
}

}  // namespace
}  // namespace testing_search
