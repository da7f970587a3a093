#pragma once
// Real table files for query tests: a working and a private folder per test, tables
// made with the host's table file format and filled or read with plain SQL, so the
// query engine is checked without any other part of the host.

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <ostream>
#include <vector>

#include "host/store/tablestructure.h"
#include "servercatalogue.h"

namespace qbetest {

using Rows = QList<QVariantList>;

// The main table's fields, as the catalogue declares them.
host::TableStructure documentStructure(host::KeyKind key = host::KeyKind::Unique);
// One Long Integer field ID, the layout of the hit and answer tables.
host::TableStructure idStructure();
host::TableStructure structureOf(std::initializer_list<host::FieldDef> fields);

// With QUENNET_TEST_STORE=server the tables are made and read on the test server
// (a catalogue of each test's own, tests/support/servercatalogue.h) and the queries
// run there; otherwise they are table files.
bool onServerStore();

class QbeFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the table (":PRIV:" allowed) with these records, replacing any earlier one;
  // the file is left in WAL mode, closed, as the host's cursors leave a table.
  void createTable(const QString& name, const host::TableStructure& structure, const Rows& rows);
  // The records in stored order, each as a list of field values (null when blank).
  Rows readRows(const QString& name);
  host::TableStructure readStructure(const QString& name);
  // The file names in the private folder, sorted, without the -wal and -shm files
  // that SQLite keeps beside a WAL table a reader has opened.
  QStringList privateFiles() const;

  host::testing::ServerCatalogue server_;
  QTemporaryDir workDir_;
  QTemporaryDir privDir_;
};

// Rows of one integer each, for ID tables.
Rows idRows(const std::vector<int>& ids);

}  // namespace qbetest

// Readable values in test failures.
inline void PrintTo(const QVariant& value, std::ostream* out) {
  *out << (value.isNull() ? std::string("null") : value.toString().toStdString());
}
