// What the executable checks before it runs KICKOFF or a script, on catalogues made
// by `quennet init`: no catalogue at all, damaged tables, a private folder that
// WORKPREP never prepared, and a catalogue folder on a network share. With
// QUENNET_TEST_STORE=server the catalogue is made by `quennet init` on the test
// server, in a schema of the test's own, and opened as the program opens one; the
// cases about the folder store's files skip there.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/initcommand.h"
#include "app/startupcheck.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/journalmode.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/store/server/connection.h"
#include "host/tables/storechoice.h"
#include "host/tables/table.h"
#include "host/tables/tablehealth.h"
#include "host/tables/tcursor.h"
#include "networkmount.h"
#include "records/catalogue.h"
#include "servercatalogue.h"

namespace {

class StartUpCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    host::TableHealth::forget();
    host::setMessageSink(&sink_);
    host::Session::current().setWorkDir(workDir());
    host::Session::current().setPrivDir(privDir());
    if (!onServer()) return;
    if (!host::testing::ServerCatalogue::serverRuns())
      GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
    schemas_ = host::testing::ServerCatalogue::chooseProgramSchemas(QStringLiteral("up"));
    // init puts the report template into the folder the program runs in.
    ASSERT_TRUE(QDir().mkpath(temp_.filePath(QStringLiteral("run"))));
    ASSERT_TRUE(QDir::setCurrent(temp_.filePath(QStringLiteral("run"))));
  }
  void TearDown() override {
    host::setMessageSink(nullptr);
    host::TableFaults::clear();
    if (schemas_.isEmpty()) return;
    host::useFolderStore();
    host::testing::ServerCatalogue::drop(schemas_);
  }

  static bool onServer() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }
  virtual QString workDir() const {
    return onServer() ? qEnvironmentVariable("QUENNET_TEST_SERVER") : temp_.filePath(QStringLiteral("catalogue"));
  }
  QString privDir() const { return temp_.filePath(QStringLiteral("private")); }
  void init() {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(runInitCommand({workDir()}, outStream, errStream), 0) << err.toStdString();
    if (!onServer()) return;
    // Opened as the program opens it; the program's own folder is the one it runs in.
    host::Status why;
    ASSERT_TRUE(host::openServerCatalogue(workDir(), &why)) << why.message().toStdString();
    host::Session::current().setWorkDir(QDir::currentPath());
  }
  // Takes a table away from the catalogue, or a work table from the user's private
  // folder (on the server: from their schemas, as an administrator might).
  void removeTable(const QString& table, bool priv = false) {
    if (!onServer()) {
      ASSERT_TRUE(QFile::remove(QDir(priv ? privDir() : workDir()).filePath(table)));
      return;
    }
    host::server::Connection connection;
    host::Status why;
    ASSERT_TRUE(connection.open(workDir(), &why)) << why.message().toStdString();
    const QString schema = connection.quoteIdentifier(priv ? schemas_.last() : schemas_.first());
    ASSERT_TRUE(connection.exec(QStringLiteral("DROP TABLE %1.%2").arg(schema, connection.quoteIdentifier(table))))
        << connection.lastError().message().toStdString();
    const host::server::Result removed =
        connection.query(QStringLiteral("DELETE FROM %1.quennet_tables WHERE name = $1").arg(schema), {table});
    ASSERT_TRUE(removed.isOk()) << removed.status().message().toStdString();
  }
  StartUpCheck check() {
    sink_.clear();
    errText_.clear();
    QTextStream err(&errText_);
    return checkAtStartUp(&err);
  }
  QStringList boxes() const {
    QStringList list;
    for (const auto& entry : sink_.entries()) list << entry.title + QStringLiteral(": ") + entry.text;
    return list;
  }

  QTemporaryDir temp_;
  host::RecordingSink sink_;
  QString errText_;
  QStringList schemas_;  // on the server: the catalogue's and the private schema
};

TEST_F(StartUpCheckTest, AFolderWithoutACatalogueSaysHowToMakeOne) {
  if (onServer()) {  // a server without the catalogue: it does not open, and says how to make it
    host::Status why;
    EXPECT_FALSE(host::openServerCatalogue(workDir(), &why));
    EXPECT_EQ(why.code(), host::StatusCode::NotFound);
    EXPECT_TRUE(
        why.message().startsWith(QStringLiteral("There is no catalogue in schema %1 of ").arg(schemas_.first())))
        << why.message().toStdString();
    EXPECT_TRUE(why.message().endsWith(QStringLiteral(".\nMake one with: quennet init ") + workDir()))
        << why.message().toStdString();
    return;
  }
  const QString expected = QStringLiteral("ERROR: There is no catalogue in %1.\nMake one with: quennet init %1")
                               .arg(QDir::toNativeSeparators(workDir()));
  EXPECT_EQ(check(), StartUpCheck::NoCatalogue);  // the folder does not exist
  EXPECT_EQ(boxes(), QStringList{expected});
  EXPECT_TRUE(errText_.startsWith(QStringLiteral("quennet: There is no catalogue in "))) << errText_.toStdString();
  ASSERT_TRUE(QDir().mkpath(workDir()));
  EXPECT_EQ(check(), StartUpCheck::NoCatalogue);  // the folder is empty
  EXPECT_EQ(boxes(), QStringList{expected});
  EXPECT_FALSE(QFileInfo::exists(privDir())) << "nothing is made for no catalogue";
}

TEST_F(StartUpCheckTest, EachDamagedTableIsReportedOnceByNameAndReason) {
  init();
  removeTable(QStringLiteral("TAVOKEYS.DB"));
  // A table file cut short; a server keeps its tables whole.
  if (!onServer()) {
    ASSERT_TRUE(QFile::resize(QDir(workDir()).filePath(QStringLiteral("TAVOMAIN.DB")), 100));
  }
  EXPECT_EQ(check(), StartUpCheck::Damaged);
  QStringList shown = boxes();
  if (!onServer()) {
    ASSERT_EQ(shown.size(), 2) << shown.join(" / ").toStdString();
    EXPECT_TRUE(shown.takeFirst().startsWith(QStringLiteral("ERROR: Table TAVOMAIN.DB is damaged:\n")));
  }
  ASSERT_EQ(shown.size(), 1) << shown.join(" / ").toStdString();
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ERROR: Table TAVOKEYS.DB does not exist\nin ")))
      << shown[0].toStdString();
  EXPECT_EQ(errText_.count(QStringLiteral("quennet: Table ")), onServer() ? 1 : 2) << errText_.toStdString();
  EXPECT_EQ(check(), StartUpCheck::Damaged);
  EXPECT_TRUE(boxes().isEmpty()) << "each table is said once";
}

TEST_F(StartUpCheckTest, WorkTablesThePrivateFolderLacksAreMadeAndTheOthersKept) {
  init();
  ASSERT_EQ(check(), StartUpCheck::Ready);
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(" / ").toStdString();
  for (const char* table : {"ONERECRD.DB", "SRCHHIT2.DB", "SRCHHITS.DB", "SRCHTEMP.DB", "SRCHTMP2.DB"})
    EXPECT_TRUE(host::Table(QStringLiteral(":PRIV:") + QLatin1String(table)).exists()) << table;

  {
    host::tCursor hits;
    ASSERT_TRUE(hits.open(QStringLiteral(":PRIV:SrchHits.DB")));
    ASSERT_TRUE(hits.edit() && hits.insertRecord() && hits.setFieldValue(1, 7) && hits.close());
  }
  removeTable(QStringLiteral("ONERECRD.DB"), true);
  ASSERT_FALSE(host::Table(QStringLiteral(":PRIV:ONERECRD.DB")).exists());
  ASSERT_EQ(check(), StartUpCheck::Ready);
  EXPECT_TRUE(host::Table(QStringLiteral(":PRIV:ONERECRD.DB")).exists());
  host::tCursor hits;
  ASSERT_TRUE(hits.open(QStringLiteral(":PRIV:SrchHits.DB")));
  EXPECT_EQ(hits.nRecords(), 1) << "a work table that is there is left as it is";
}

TEST_F(StartUpCheckTest, APrivateFolderThatCannotTakeTheWorkTablesIsReported) {
  if (onServer()) GTEST_SKIP() << "a case of a read-only private folder";
  init();
  ASSERT_TRUE(QDir().mkpath(privDir()));
  host::TableFaults::setReadOnlyFolder(privDir(), true);
  EXPECT_EQ(check(), StartUpCheck::Damaged);
  const QStringList shown = boxes();
  ASSERT_EQ(shown.size(), 1) << shown.join(" / ").toStdString();
  EXPECT_TRUE(shown[0].startsWith(
      QStringLiteral("ERROR: Cannot prepare the private folder %1:\n").arg(QDir::toNativeSeparators(privDir()))))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(QStringLiteral(":PRIV:ONERECRD.DB"))) << shown[0].toStdString();
}

// The same check on a catalogue in a folder on a real network file system (an sshfs
// mount): one warning that says the folder store is safe there on one machine only
// and how to move the catalogue to a server, the work going on; and a table that
// stays in WAL mode there named in an error box.
class NetworkStartUpTest : public StartUpCheckTest {
 protected:
  void SetUp() override {
    if (onServer()) GTEST_SKIP() << "a case of a catalogue folder on a network share";
    ASSERT_TRUE(temp_.isValid());
    mount_ = std::make_unique<testing_support::NetworkMount>(temp_.path());
    ASSERT_TRUE(mount_->isMounted()) << mount_->error().toStdString();
    StartUpCheckTest::SetUp();
    init();
  }
  void TearDown() override {
    StartUpCheckTest::TearDown();
    mount_.reset();
  }

  QString workDir() const override { return QDir(mount_->path()).filePath(QStringLiteral("catalogue")); }
  QString warning() const {
    return QStringLiteral(
               "WARNING: The catalogue folder %1 is on a network file system (fuse.sshfs).\n"
               "The folder store is safe there only while every user works on one machine: users on several "
               "machines can damage the catalogue. Quennet goes on with a rollback journal in place of WAL.\n"
               "To share the catalogue between machines, move it to a PostgreSQL server:\n"
               "quennet migrate --from %1 --to postgresql://HOST/DB")
        .arg(workDir());
  }

  std::unique_ptr<testing_support::NetworkMount> mount_;
};

TEST_F(NetworkStartUpTest, OneWarningSaysHowToMoveTheCatalogueToAServerAndTheWorkGoesOn) {
  EXPECT_EQ(check(), StartUpCheck::Ready);
  EXPECT_EQ(boxes(), QStringList{warning()});
  EXPECT_EQ(errText_.count(QStringLiteral("quennet: The catalogue folder ")), 1) << errText_.toStdString();
  for (const records::TableDefinition& table : records::catalogueTables()) {
    host::Database db;
    host::Status status;
    ASSERT_TRUE(db.open(QDir(workDir()).filePath(table.fileName), host::Database::Mode::ReadOnly, &status));
    EXPECT_EQ(host::journalModeOf(db), QStringLiteral("delete")) << table.fileName.toStdString();
  }
}

TEST_F(NetworkStartUpTest, ATableLeftInWalModeIsSwitchedOrNamed) {
  const QString keys = QDir(workDir()).filePath(QStringLiteral("TAVOKEYS.DB"));
  host::Status status;
  {
    host::Database other;  // a program of old that ran the table in WAL mode, still open
    ASSERT_TRUE(other.open(keys, host::Database::Mode::ReadWrite, &status));
    ASSERT_TRUE(other.exec(QStringLiteral("PRAGMA journal_mode=WAL; SELECT count(*) FROM records;"), &status));
    EXPECT_EQ(check(), StartUpCheck::Damaged);
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 2) << shown.join(" / ").toStdString();
    EXPECT_EQ(shown[0], warning());
    EXPECT_TRUE(shown[1].startsWith(
        QStringLiteral("ERROR: Table TAVOKEYS.DB in the network folder %1 is in WAL mode").arg(workDir())))
        << shown[1].toStdString();
  }
  host::TableHealth::forget();
  EXPECT_EQ(check(), StartUpCheck::Ready) << boxes().join(" / ").toStdString();  // nobody else has it open now
  host::Database db;
  ASSERT_TRUE(db.open(keys, host::Database::Mode::ReadOnly, &status));
  EXPECT_EQ(host::journalModeOf(db), QStringLiteral("delete"));
}

}  // namespace
