#pragma once
// A small catalogue on disk for the search tests, small enough to check every answer
// by hand. Sixteen documents (the table in searchfixture.cpp), their manufacturers,
// keywords and names, the three lookup lists, and the user's work tables, all made
// from the system's table definitions in a temporary working and private directory.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "host/messages/messages.h"
#include "search/searchstate.h"
#include "servercatalogue.h"

namespace testing_search {

// With QUENNET_TEST_STORE=server the catalogue is made on the test server instead
// (tests/support/servercatalogue.h); isValid() is false when none runs.
// True when the tests are to run on the server and no test server runs: they skip.
bool noServerForTheRun();
class SearchCatalogue {
 public:
  SearchCatalogue();  // makes both directories, every table, and points the session at them
  bool isValid() const { return ok_; }
  QString privDir() const { return priv_.path(); }
  QString workDir() const { return work_.path(); }
  // Makes the private work table one that cannot be written: a folder where its file
  // would be, or on the server a table its user holds no rights on. False when it
  // cannot.
  bool makeUnwritable(const QString& workTable);
  // From now on, reading the table (":PRIV:" allowed) fails, until it is readable
  // again: a read fault of its file, or on the server a right to read it taken away.
  bool makeUnreadable(const QString& tableName);
  void makeReadableAgain();
  // Takes the table (":PRIV:" allowed) away: its file removed, or on the server the
  // table dropped. False when it cannot.
  bool removeTable(const QString& tableName) const;

 private:
  host::testing::ServerCatalogue server_;  // open only on the server store
  QTemporaryDir work_, priv_;
  bool ok_ = false;
  QStringList unreadable_;  // on the server: the qualified tables made unreadable
};

// Every document ID of the fixture, in order.
QList<qint32> allDocuments();

// The IDs a table holds, sorted; duplicates kept.
QList<qint32> tableIds(const QString& tableName);

// The criteria form as a test fills it: object name -> value.
using Criteria = QMap<QString, QVariant>;

// A SearchContext over a map of criteria that records the wait texts shown.
class TestContext : public search::SearchContext {
 public:
  explicit TestContext(Criteria criteria) : criteria_(std::move(criteria)) {}
  QVariant criterionValue(const QString& objectName) override { return criteria_.value(objectName); }
  void showWaitMessage(const QString& text) override { waitTexts.append(text); }
  QStringList waitTexts;

 private:
  Criteria criteria_;
};

// Boxes recorded by the sink, as "TITLE: text".
QStringList boxes(const host::RecordingSink& sink);
// The closing box of a run that found these documents.
QString closingBox(const QList<qint32>& ids);

}  // namespace testing_search
