#include "tablestestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "host/session.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/store/server/serverstore.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "servercatalogue.h"

namespace host::testing {

TableStructure peopleStructure(KeyKind keyKind) {
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Name"), FieldType::Alpha, 20},
                      {QStringLiteral("Count"), FieldType::Short, 0}};
  structure.keyKind = keyKind;
  // The key, when there is one, is the first field alone, so ID.
  structure.keyFieldCount = keyKind == KeyKind::None ? 0 : 1;
  return structure;
}

namespace {

constexpr const char* kSchemaVariable = "QUENNET_TEST_SERVER_SCHEMA";

ServerCatalogue& serverCatalogue() {
  static ServerCatalogue catalogue;
  return catalogue;
}

}  // namespace

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

bool useParentsStore() {
  if (!onServerStore()) return true;
  Status why;
  // The reason in why is dropped; the caller learns only that attaching failed.
  return serverCatalogue().attach(qEnvironmentVariable(kSchemaVariable), &why);
}

QString serverTableName(const QString& tableName) {
  server::ResolvedTable table;
  Status why;
  if (!serverCatalogue().store() || !serverCatalogue().store()->resolve(tableName, &table, &why)) return {};
  return table.qualified;
}

void TablesTest::SetUp() {
  TableFaults::clear();  // a test that failed half-way leaves no fault behind
  ASSERT_TRUE(dir_.isValid());
  QDir(dir_.path()).mkdir(QStringLiteral("work"));
  QDir(dir_.path()).mkdir(QStringLiteral("priv"));
  Session::current().setWorkDir(dir_.filePath(QStringLiteral("work")));
  Session::current().setPrivDir(dir_.filePath(QStringLiteral("priv")));
  if (!onServerStore()) return;
  if (!ServerCatalogue::serverRuns())
    GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
  Status why;
  ASSERT_TRUE(serverCatalogue().open(&why)) << why.message().toStdString();
  // The second processes of a test find its catalogue by name.
  qputenv(kSchemaVariable, serverCatalogue().schema().toUtf8());
}

// Also runs after a skipped SetUp and on the folder store, so close() must accept a catalogue that
// was never opened.
void TablesTest::TearDown() { serverCatalogue().close(); }

QString TablesTest::workPath(const QString& fileName) const {
  return dir_.filePath(QStringLiteral("work/") + fileName);
}

QString TablesTest::privPath(const QString& fileName) const {
  return dir_.filePath(QStringLiteral("priv/") + fileName);
}

// A failed ASSERT here leaves only this helper: the calling test goes on, with the failure
// recorded.
void TablesTest::makeTable(const QString& name, const TableStructure& structure, const QList<QVariantList>& rows) {
  Table table(name);
  ASSERT_TRUE(table.create(structure)) << table.lastError().message().toStdString();
  if (rows.isEmpty()) return;
  tCursor cursor;
  ASSERT_TRUE(cursor.open(name));
  ASSERT_TRUE(cursor.edit());
  for (const QVariantList& row : rows) {
    ASSERT_TRUE(cursor.insertRecord());
    // Cursor fields count from 1, list entries from 0: row[0] goes to field 1. A row shorter than
    // the structure leaves its last fields unset.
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
  // QCoreApplication keeps referring to argc and argv, so they are members, declared before
  // application_ and thus destroyed after it.
  if (!QCoreApplication::instance()) application_ = std::make_unique<QCoreApplication>(argc_, argv_);
}

void EventLoop::turn() {
  // Queued before exec(), which blocks: the zero timer fires once the loop runs and ends it.
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

QString testBinary() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

}  // namespace host::testing
