/*
 * Gives each query test its own working and private folder, and makes and reads back the tables
 * that the queries run on. SetUp points the session at the folders and, for a server run, opens a
 * catalogue; after that a non-null server_.store() sends each table method to the server, and a
 * null one sends it to SQLite files. SetUp therefore has to come before the other methods. Both
 * routes give records in stored order, as lists of field values, so the tests compare them without
 * knowing the store.
 */
#include "qbefixture.h"

#include <QDir>
#include <QFile>

#include "host/session.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/server/serverstore.h"

namespace qbetest {

using host::FieldDef;
using host::FieldType;

// The order of the fields matters: records are given as plain lists and go in by position, one
// value for each of these 16 fields.
host::TableStructure documentStructure(host::KeyKind key) {
  host::TableStructure structure = structureOf({
      {"ID", FieldType::LongInteger, 0},
      {"ItemType", FieldType::Alpha, 40},
      {"DateMon", FieldType::Short, 0},
      {"DateDay", FieldType::Short, 0},
      {"DateYear", FieldType::Short, 0},
      {"Title", FieldType::Alpha, 150},
      {"Source", FieldType::Alpha, 100},
      {"Court", FieldType::Alpha, 100},
      {"CaseNum", FieldType::Alpha, 25},
      {"CaseName", FieldType::Alpha, 100},
      {"PubName", FieldType::Alpha, 100},
      {"VolumeNum", FieldType::Alpha, 25},
      {"IssueNum", FieldType::Alpha, 25},
      {"SeeAlso", FieldType::Alpha, 250},
      {"Summary", FieldType::Alpha, 250},
      {"Xrefs", FieldType::Alpha, 100},
  });
  structure.keyKind = key;
  structure.keyFieldCount = key == host::KeyKind::None ? 0 : 1;
  return structure;
}

host::TableStructure idStructure() { return structureOf({{"ID", FieldType::LongInteger, 0}}); }

host::TableStructure structureOf(std::initializer_list<FieldDef> fields) {
  host::TableStructure structure;
  structure.fields = QList<FieldDef>(fields);
  return structure;
}

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

void QbeFixture::SetUp() {
  ASSERT_TRUE(workDir_.isValid());
  ASSERT_TRUE(privDir_.isValid());
  // createTable and readRows find table files through the session, so both folders have to be set
  // before any table is made.
  host::Session::current().setWorkDir(workDir_.path());
  host::Session::current().setPrivDir(privDir_.path());
  if (!onServerStore()) return;
  if (!host::testing::ServerCatalogue::serverRuns()) GTEST_SKIP() << "No test server: scripts/test starts one";
  host::Status status;
  ASSERT_TRUE(server_.open(&status)) << status.message().toStdString();
}

// Googletest calls this after a skip or a failed SetUp too, and it also runs on the folder store,
// where server_ was not opened.
void QbeFixture::TearDown() { server_.close(); }

namespace {

// A query on the server store's connection, failing the test when it fails.
host::server::Result onServer(host::server::ServerStore& store, const QString& sql) {
  // EXPECT and not ASSERT, since the function returns a value: a failed query marks the test, and
  // its result is still handed on.
  host::server::Result result = store.connection().query(sql);
  EXPECT_TRUE(result.isOk()) << result.status().message().toStdString();
  return result;
}

}  // namespace

void QbeFixture::createTable(const QString& name, const host::TableStructure& structure, const Rows& rows) {
  if (host::server::ServerStore* store = server_.store()) {
    host::Status status;
    // The drop is asserted on the first creation as well, so it has to succeed when there is no
    // such table.
    ASSERT_TRUE(store->dropTable(name, &status) && store->createTable(name, structure, &status))
        << status.message().toStdString();
    const std::unique_ptr<host::StoreTableWriter> writer = store->tableWriter();
    ASSERT_TRUE(writer->open(name)) << writer->lastError().message().toStdString();
    for (const QVariantList& row : rows)
      ASSERT_TRUE(writer->insert(row)) << writer->lastError().message().toStdString();
    ASSERT_TRUE(writer->commit()) << writer->lastError().message().toStdString();
    return;
  }
  const QString path = host::Session::current().resolveTable(name);
  // The result is not looked at, since on the first creation there is nothing to remove.
  QFile::remove(path);
  host::Status status;
  ASSERT_TRUE(host::TableFile::create(path, structure, &status)) << status.message().toStdString();
  host::Database db;
  ASSERT_TRUE(db.open(path, host::Database::Mode::ReadWrite, &status));
  // As a table the host has used: write-ahead log on, which a reader must cope with.
  ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA journal_mode=WAL; BEGIN"), &status));
  QStringList marks;
  for (qsizetype i = 0; i < structure.fields.size(); ++i) marks << QStringLiteral("?");
  host::Statement insert(db, QStringLiteral("INSERT INTO records VALUES(%1)").arg(marks.join(QLatin1Char(','))));
  ASSERT_TRUE(insert.isValid());
  for (const QVariantList& row : rows) {
    insert.reset();
    for (int i = 0; i < row.size(); ++i) insert.bind(i + 1, row[i]);
    ASSERT_FALSE(insert.step());
    ASSERT_TRUE(insert.done()) << db.lastStatus().message().toStdString();
  }
  // Ends the transaction that was begun after the switch to WAL, as SQLite cannot make that switch
  // inside one. A single commit keeps a table of 200000 records quick to make.
  ASSERT_TRUE(db.exec(QStringLiteral("COMMIT"), &status));
}

Rows QbeFixture::readRows(const QString& name) {
  if (host::server::ServerStore* store = server_.store()) {
    host::server::ResolvedTable table;
    host::Status status;
    Rows rows;
    EXPECT_TRUE(store->resolve(name, &table, &status)) << status.message().toStdString();
    if (!status.isOk()) return rows;
    // The columns are named one by one, since the server's table also has quennet_row, which gives
    // the order below and must not turn up among the values.
    QStringList columns;
    for (const host::FieldDef& field : table.table.structure.fields)
      columns << store->connection().quoteIdentifier(field.name);
    const host::server::Result found = onServer(
        *store, QStringLiteral("SELECT %1 FROM %2 ORDER BY quennet_row").arg(columns.join(", "), table.qualified));
    for (int row = 0; row < found.rowCount(); ++row) {
      QVariantList values;
      for (int i = 0; i < found.columnCount(); ++i) values << found.value(row, i);
      rows << values;
    }
    return rows;
  }
  bool exists = false;
  const QString path = host::Session::current().resolveTable(name, &exists);
  Rows rows;
  // A missing table fails the test here, and the caller gets an empty list.
  EXPECT_TRUE(exists) << name.toStdString();
  host::Database db;
  host::Status status;
  if (!exists || !db.open(path, host::Database::Mode::ReadOnly, &status)) return rows;
  host::Statement select(db, QStringLiteral("SELECT * FROM records ORDER BY rowid"));
  while (select.step()) {
    QVariantList row;
    for (int i = 0; i < select.columnCount(); ++i) row << select.value(i);
    rows << row;
  }
  EXPECT_TRUE(select.done());
  return rows;
}

host::TableStructure QbeFixture::readStructure(const QString& name) {
  host::TableStructure structure;
  if (host::server::ServerStore* store = server_.store()) {
    host::server::ResolvedTable table;
    host::Status status;
    EXPECT_TRUE(store->resolve(name, &table, &status)) << status.message().toStdString();
    return table.table.structure;
  }
  host::Database db;
  host::Status status;
  if (db.open(host::Session::current().resolveTable(name), host::Database::Mode::ReadOnly, &status)) {
    EXPECT_TRUE(host::TableFile::readStructure(db, &structure, &status)) << status.message().toStdString();
  }
  return structure;
}

QStringList QbeFixture::privateFiles() const {
  QStringList files;
  if (host::server::ServerStore* store = server_.store()) {
    // The private schema's tables stand for the private folder's files.
    const host::server::Result found =
        onServer(*store, QStringLiteral("SELECT name FROM %1.quennet_tables ORDER BY name")
                             .arg(store->connection().quoteIdentifier(store->privateSchema())));
    for (int row = 0; row < found.rowCount(); ++row) files << found.text(row, 0);
    return files;
  }
  // Hidden files are listed too, so that a leftover under a dot name would show.
  for (const QString& file : QDir(privDir_.path()).entryList(QDir::Files | QDir::Hidden)) {
    if (!file.endsWith(QLatin1String("-wal")) && !file.endsWith(QLatin1String("-shm"))) files << file;
  }
  // entryList() sorts without regard to case by default; the callers' lists are in plain string
  // order.
  files.sort();
  return files;
}

// Order and repeats are kept, so the same helper builds unsorted input and the sorted lists that
// answers are compared with.
Rows idRows(const std::vector<int>& ids) {
  Rows rows;
  for (const int id : ids) rows << QVariantList{QVariant::fromValue<qint64>(id)};
  return rows;
}

}  // namespace qbetest
