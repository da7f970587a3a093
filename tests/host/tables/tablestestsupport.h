#pragma once
// Shared fixture of the table engine tests: a fresh working and private directory
// per test, and small table structures to create in them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

#include "host/store/tablestructure.h"

namespace host::testing {

// ID Long Integer, Name Alpha 20, Count Short.
TableStructure peopleStructure(KeyKind keyKind);

// The store the table tests run on: the folder store, or with QUENNET_TEST_STORE=server
// a server store on the test server (QUENNET_TEST_SERVER, scripts/test-server), in a
// catalogue schema of each test's own with a private schema of its own beside it.
bool onServerStore();
// In a second process of a test: opens the server store on the catalogue its parent
// made (named in the environment) when the parent runs on one. False when it cannot.
bool useParentsStore();
// On the server store: the table's name as SQL of another connection writes it
// ("schema"."NAME"); empty when it cannot be told.
QString serverTableName(const QString& tableName);

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString workPath(const QString& fileName) const;
  QString privPath(const QString& fileName) const;
  // Creates the table (":PRIV:" allowed) and fills it with rows of field values.
  void makeTable(const QString& name, const TableStructure& structure, const QList<QVariantList>& rows = {});
  // Rows of the table in record order, read through a fresh cursor.
  QList<QVariantList> readAll(const QString& name);

  QTemporaryDir dir_;
};

// The event loop, for a test whose code waits for it to turn: the process's
// application, made for this test while none exists.
class EventLoop {
 public:
  EventLoop();
  // Runs the loop until it has handled what is due now.
  static void turn();

 private:
  int argc_ = 1;
  char name_[16] = "test_tables";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
};

// Runs this test binary again as a second process: the test named by filter runs
// in it with QUENNET_TEST_HELPER set to role and the working directory set.
QString testBinary();

}  // namespace host::testing
