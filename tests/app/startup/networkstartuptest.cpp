// The start-up check of a catalogue in a folder on a real network file system (an
// sshfs mount): one warning that says the folder store is safe there on one machine
// only and how to move the catalogue to a server, the work going on; and a table that
// stays in WAL mode there named in an error box.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/initcommand.h"
#include "app/startupcheck.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/database.h"
#include "host/tables/journalmode.h"
#include "host/tables/tablehealth.h"
#include "networkmount.h"
#include "records/catalogue.h"

namespace {

class NetworkStartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    mount_ = std::make_unique<testing_support::NetworkMount>(temp_.path());
    ASSERT_TRUE(mount_->isMounted()) << mount_->error().toStdString();
    host::TableHealth::forget();
    host::setMessageSink(&sink_);
    host::Session::current().setWorkDir(workDir());
    host::Session::current().setPrivDir(temp_.filePath(QStringLiteral("private")));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(runInitCommand({workDir()}, outStream, errStream), 0) << err.toStdString();
  }
  void TearDown() override {
    host::setMessageSink(nullptr);
    mount_.reset();
  }

  QString workDir() const { return QDir(mount_->path()).filePath(QStringLiteral("catalogue")); }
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
  QString warning() const {
    return QStringLiteral(
               "WARNING: The catalogue folder %1 is on a network file system (fuse.sshfs).\n"
               "The folder store is safe there only while every user works on one machine: users on several "
               "machines can damage the catalogue. Quennet goes on with a rollback journal in place of WAL.\n"
               "To share the catalogue between machines, move it to a PostgreSQL server:\n"
               "quennet migrate --from %1 --to postgresql://HOST/DB")
        .arg(workDir());
  }

  QTemporaryDir temp_;
  std::unique_ptr<testing_support::NetworkMount> mount_;
  host::RecordingSink sink_;
  QString errText_;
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
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("ERROR: Table TAVOKEYS.DB in the network folder %1 is in WAL mode")
                                        .arg(workDir())))
        << shown[1].toStdString();
  }
  host::TableHealth::forget();
  EXPECT_EQ(check(), StartUpCheck::Ready) << boxes().join(" / ").toStdString();  // nobody else has it open now
  host::Database db;
  ASSERT_TRUE(db.open(keys, host::Database::Mode::ReadOnly, &status));
  EXPECT_EQ(host::journalModeOf(db), QStringLiteral("delete"));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
