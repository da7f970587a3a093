#include "servertestsupport.h"

#include <unistd.h>

#include <QUuid>

#include "host/store/server/catalogue.h"

namespace host::server::testing {

QString firstTarget() { return qEnvironmentVariable("QUENNET_TEST_SERVER"); }
QString secondTarget() { return qEnvironmentVariable("QUENNET_TEST_SERVER_SECOND"); }
QString readerTarget() { return qEnvironmentVariable("QUENNET_TEST_SERVER_READER"); }
QString teamRole() { return qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM"); }

namespace {

// An ASSERT cannot stand in a function that returns a value, so a failed open still hands back a
// connection: callers check isOpen().
Connection connectTo(const QString& target, const ClientIdentity& identity) {
  Connection connection;
  Status why;
  EXPECT_TRUE(connection.open(target, identity, &why)) << why.message().toStdString();
  return connection;
}

}  // namespace

void ServerTest::SetUp() {
  if (firstTarget().isEmpty() || secondTarget().isEmpty())
    GTEST_SKIP() << "No test server: QUENNET_TEST_SERVER is not set. scripts/test starts one; by hand: "
                    "eval \"$(scripts/test-server start)\" before ctest, scripts/test-server stop after.";
  first_ = connectFirst();
  ASSERT_TRUE(first_.isOpen());
  // Tests run side by side on one database: each has its own catalogue schema.
  catalogue_ = QStringLiteral("test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
  Status why;
  ASSERT_TRUE(createCatalogue(first_, catalogue_, teamRole(), &why)) << why.message().toStdString();
}

void ServerTest::TearDown() {
  if (first_.isOpen() && !catalogue_.isEmpty()) {
    first_.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(first_.quoteIdentifier(catalogue_)));
    first_.execQuietly(QStringLiteral("DROP ROLE IF EXISTS %1").arg(first_.quoteIdentifier(catalogue_ + "_owner")));
  }
}

Connection ServerTest::connectReader() {
  Connection reader;
  if (readerTarget().isEmpty()) return reader;
  const QString reading = first_.quoteIdentifier(readerTarget().section(QStringLiteral("user="), 1).section(' ', 0, 0));
  const QString s = first_.quoteIdentifier(catalogue_);
  EXPECT_TRUE(first_.exec(
      QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2; GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(s, reading)))
      << first_.lastError().message().toStdString();
  return connectTo(readerTarget(), {QStringLiteral("reader"), QStringLiteral("reading-room")});
}

Connection ServerTest::connectFirst(const ClientIdentity& identity) { return connectTo(firstTarget(), identity); }

Connection ServerTest::connectSecond(const ClientIdentity& identity) { return connectTo(secondTarget(), identity); }

}  // namespace host::server::testing
