#pragma once
// Shared fixture of the server store tests: connections to the PostgreSQL server
// that scripts/test-server started (QUENNET_TEST_SERVER and
// QUENNET_TEST_SERVER_SECOND, two login roles of one database), and a catalogue
// schema of each test's own, dropped when the test ends. Without that server the
// tests are skipped with a message that says how to get one.

#include <gtest/gtest.h>

#include <QString>

#include "host/store/server/clientidentity.h"
#include "host/store/server/connection.h"

namespace host::server::testing {

// The connection strings of the two roles; empty when no test server runs.
QString firstTarget();
QString secondTarget();
// A login role in no team, which tests give only the rights to read.
QString readerTarget();
// The role that may own a catalogue's shared tables, both test roles being members.
QString teamRole();

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A connection as the first role (or the second), standing for this machine.
  Connection connectFirst(const ClientIdentity& identity = ClientIdentity::self());
  Connection connectSecond(const ClientIdentity& identity = ClientIdentity::self());
  // A connection as the reader role, given USAGE on the catalogue and SELECT on its
  // tables; skips the test when the test server has no reader role.
  Connection connectReader();

  Connection first_;
  QString catalogue_;  // this test's catalogue schema, made in SetUp
};

}  // namespace host::server::testing
