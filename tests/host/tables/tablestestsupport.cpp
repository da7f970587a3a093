#include "tablestestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include "host/session.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/internal/currentstore.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"

namespace host::testing {

TableStructure peopleStructure(KeyKind keyKind) {
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Name"), FieldType::Alpha, 20},
                      {QStringLiteral("Count"), FieldType::Short, 0}};
  structure.keyKind = keyKind;
  structure.keyFieldCount = keyKind == KeyKind::None ? 0 : 1;
  return structure;
}

namespace {

constexpr const char* kSchemaVariable = "QUENNET_TEST_SERVER_SCHEMA";
std::unique_ptr<server::ServerStore> serverStore;

bool openServerStore(const QString& schema, Status* why) {
  auto store = std::make_unique<server::ServerStore>();
  if (!store->open(qEnvironmentVariable("QUENNET_TEST_SERVER"), schema, schema + QStringLiteral("_priv"), why))
    return false;
  serverStore = std::move(store);
  setCurrentStore(serverStore.get());
  return true;
}

}  // namespace

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

bool useParentsStore() {
  if (!onServerStore()) return true;
  Status why;
  return openServerStore(qEnvironmentVariable(kSchemaVariable), &why);
}

void TablesTest::SetUp() {
  TableFaults::clear();  // a test that failed half-way leaves no fault behind
  ASSERT_TRUE(dir_.isValid());
  QDir(dir_.path()).mkdir(QStringLiteral("work"));
  QDir(dir_.path()).mkdir(QStringLiteral("priv"));
  Session::current().setWorkDir(dir_.filePath(QStringLiteral("work")));
  Session::current().setPrivDir(dir_.filePath(QStringLiteral("priv")));
  if (!onServerStore()) return;
  if (qEnvironmentVariable("QUENNET_TEST_SERVER").isEmpty())
    GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
  // Tests run side by side on one database: each has a catalogue of its own, which
  // the second processes of a test find by name.
  const QString schema = QStringLiteral("tables_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
  qputenv(kSchemaVariable, schema.toUtf8());
  Status why;
  ASSERT_TRUE(server::ServerStore::createCatalogue(qEnvironmentVariable("QUENNET_TEST_SERVER"), schema,
                                                   qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM"), &why))
      << why.message().toStdString();
  ASSERT_TRUE(openServerStore(schema, &why)) << why.message().toStdString();
}

void TablesTest::TearDown() {
  if (!serverStore) return;
  setCurrentStore(nullptr);
  const QString schema = serverStore->schema();
  const QString privateSchema = serverStore->privateSchema();
  serverStore.reset();
  server::Connection connection;
  Status why;
  if (!connection.open(qEnvironmentVariable("QUENNET_TEST_SERVER"), &why)) return;
  connection.exec(QStringLiteral("DROP SCHEMA %1 CASCADE; DROP SCHEMA %2 CASCADE")
                      .arg(connection.quoteIdentifier(schema), connection.quoteIdentifier(privateSchema)));
}

QString TablesTest::workPath(const QString& fileName) const {
  return dir_.filePath(QStringLiteral("work/") + fileName);
}

QString TablesTest::privPath(const QString& fileName) const {
  return dir_.filePath(QStringLiteral("priv/") + fileName);
}

void TablesTest::makeTable(const QString& name, const TableStructure& structure, const QList<QVariantList>& rows) {
  Table table(name);
  ASSERT_TRUE(table.create(structure)) << table.lastError().message().toStdString();
  if (rows.isEmpty()) return;
  tCursor cursor;
  ASSERT_TRUE(cursor.open(name));
  ASSERT_TRUE(cursor.edit());
  for (const QVariantList& row : rows) {
    ASSERT_TRUE(cursor.insertRecord());
    for (int i = 0; i < row.size(); ++i) ASSERT_TRUE(cursor.setFieldValue(i + 1, row[i]));
    ASSERT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
  }
  ASSERT_TRUE(cursor.close());
}

QList<QVariantList> TablesTest::readAll(const QString& name) {
  QList<QVariantList> rows;
  tCursor cursor;
  EXPECT_TRUE(cursor.open(name)) << cursor.errorText().toStdString();
  cursor.scan([&] {
    QVariantList row;
    for (int i = 1; i <= cursor.structure().fields.size(); ++i) row << cursor.fieldValue(i);
    rows << row;
    return true;
  });
  return rows;
}

EventLoop::EventLoop() {
  if (!QCoreApplication::instance()) application_ = std::make_unique<QCoreApplication>(argc_, argv_);
}

void EventLoop::turn() {
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

QString testBinary() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

}  // namespace host::testing
