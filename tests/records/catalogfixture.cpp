#include "tests/records/catalogfixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "host/forms/form.h"
#include "host/session.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/values/values.h"
#include "records/catalogue.h"

namespace testing_records {

// The order is that of the main table's fields, since addDocuments writes entry i to field i + 1.
// The three small numbers stay within 1 to 12, 1 to 28 and 1990 to 1999: document 57 gets 10, 2
// and 1997. Taken as month, day and year they form a real date for every positive id.
QVariantList documentValues(qint32 id) {
  const QString n = QString::number(id);
  return {qint64(id),
          QStringLiteral("ITEMTYPE %1").arg(n),
          qint64(id % 12 + 1),
          qint64(id % 28 + 1),
          qint64(1990 + id % 10),
          QStringLiteral("Title %1").arg(n),
          QStringLiteral("Source %1").arg(n),
          QStringLiteral("Court %1").arg(n),
          QStringLiteral("CaseNum %1").arg(n),
          QStringLiteral("CaseName %1").arg(n),
          QStringLiteral("PubName %1").arg(n),
          QStringLiteral("VolumeNum %1").arg(n),
          QStringLiteral("IssueNum %1").arg(n),
          QStringLiteral("SeeAlso %1").arg(n),
          QStringLiteral("Summary %1").arg(n),
          QStringLiteral("Xrefs %1").arg(n)};
}

// Entries repeat every ten ids: documents 2 and 12 both get M2 and N2, so a manufacturer can
// belong to several documents. Keywords and names carry the whole ID and are not shared.
QStringList manufacturersOf(qint32 id) {
  if (id % 3 == 0) return {};
  return {QStringLiteral("M%1").arg(id % 10), QStringLiteral("N%1").arg(id % 10)};
}

QStringList keywordsOf(qint32 id) {
  if (id % 3 == 0) return {};
  return {QStringLiteral("KEYWORD %1").arg(id)};
}

// Three names, with the two manufacturers and one keyword, make six detail entries for an id such
// as 2, and none for 3.
QStringList namesOf(qint32 id) {
  if (id % 3 == 0) return {};
  return {QStringLiteral("NAME %1 A").arg(id), QStringLiteral("NAME %1 B").arg(id),
          QStringLiteral("NAME %1 C").arg(id)};
}

namespace {

// A failed ASSERT leaves only this function, so the constructor runs on and finds out at its end
// through HasFatalFailure.
void createTable(const QString& name, const host::TableStructure& structure) {
  host::Table table(name);
  ASSERT_TRUE(table.create(structure)) << name.toStdString() << ": " << table.lastError().message().toStdString();
}

// Every detail table filled here has the document's ID in field 1 and the entry in field 2. An id
// whose list is empty adds no record.
void addDetails(const QString& table, const QList<qint32>& ids, QStringList (*entries)(qint32)) {
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(table));
  ASSERT_TRUE(cursor.edit());
  for (qint32 id : ids) {
    for (const QString& entry : entries(id)) {
      ASSERT_TRUE(cursor.insertRecord());
      ASSERT_TRUE(cursor.setFieldValue(1, qint64(id)));
      ASSERT_TRUE(cursor.setFieldValue(2, entry));
    }
  }
  // No step above posts the last record explicitly, so close() is the last place where a failure
  // to write it can show.
  ASSERT_TRUE(cursor.close()) << cursor.errorText().toStdString();
}

}  // namespace

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

// Goes by the store that was really opened, not by the environment variable: without an open
// server store this is the temporary directory.
QString Catalogue::workDir() const {
  return server_.store() ? qEnvironmentVariable("QUENNET_TEST_SERVER") : work_.path();
}

// The session must know its directories before the first table is created, because table names are
// resolved through it. Each early return leaves ok_ false and no tables made.
Catalogue::Catalogue() {
  if (!work_.isValid() || !priv_.isValid()) return;
  host::Session::current().setWorkDir(work_.path());
  host::Session::current().setPrivDir(priv_.path());
  if (onServerStore()) {
    host::Status why;
    if (!host::testing::ServerCatalogue::serverRuns() || !server_.open(&why)) return;
    // Child processes inherit the environment as it is when they start, so a test must build its
    // Catalogue before it starts one.
    qputenv("QUENNET_SCHEMA", server_.schema().toUtf8());
    qputenv("QUENNET_PRIVATE_SCHEMA", (server_.schema() + QStringLiteral("_priv")).toUtf8());
  }
  for (const records::TableDefinition& table : records::catalogueTables()) createTable(table.fileName, table.structure);
  // Each template is made twice, once in the working directory and once under :PRIV: as the user's
  // own work table.
  for (const records::TableDefinition& table : records::workTableTemplates()) {
    createTable(table.fileName, table.structure);
    createTable(QStringLiteral(":PRIV:") + table.fileName, table.structure);
  }
  // Needs AUTONUM, which the loops above have to create first.
  setCounter(1);
  copyReportTemplate();
  // Covers fatal failures of the whole current test so far, not only those raised in this
  // constructor.
  ok_ = !::testing::Test::HasFatalFailure();
}

void Catalogue::addDocuments(const QList<qint32>& ids) {
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(records::kMainTable));
  ASSERT_TRUE(cursor.edit());
  for (qint32 id : ids) {
    ASSERT_TRUE(cursor.insertRecord());
    const QVariantList values = documentValues(id);
    // Fields are numbered from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i) ASSERT_TRUE(cursor.setFieldValue(i + 1, values[i]));
  }
  ASSERT_TRUE(cursor.close()) << cursor.errorText().toStdString();
  addDetails(records::kManufacturerTable, ids, manufacturersOf);
  addDetails(records::kKeywordTable, ids, keywordsOf);
  addDetails(records::kNameTable, ids, namesOf);
}

// A count of zero or less gives an empty list, and no records are written.
void Catalogue::addNumberedDocuments(qint32 count) {
  QList<qint32> ids;
  for (qint32 id = 1; id <= count; ++id) ids << id;
  addDocuments(ids);
}

// The first call inserts the one record of AUTONUM; later calls overwrite it, so the table does
// not grow.
void Catalogue::setCounter(qint64 sequenceNo) {
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("AUTONUM")));
  ASSERT_TRUE(cursor.edit());
  if (cursor.isEmpty()) {
    ASSERT_TRUE(cursor.insertRecord());
  }
  ASSERT_TRUE(cursor.setFieldValue(QStringLiteral("SequenceNo"), sequenceNo));
  ASSERT_TRUE(cursor.close()) << cursor.errorText().toStdString();
}

// Returns -1 when the table cannot be opened or holds no record.
qint64 Catalogue::counter() {
  host::tCursor cursor;
  if (!cursor.open(QStringLiteral("AUTONUM")) || cursor.isEmpty()) return -1;
  return cursor.fieldValue(QStringLiteral("SequenceNo")).toLongLong();
}

void Catalogue::copyReportTemplate() {
  const QString target = QDir(work_.path()).filePath(QStringLiteral("OneRecrd.RDL"));
  // QFile::copy does not overwrite, so an earlier copy has to go first. The result is ignored
  // because there is usually nothing to remove.
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUENNET_SOURCE_DIR "/data/OneRecrd.RDL"), target));
}

bool Catalogue::moveTableAway(const QString& tableName) { return renameTable(tableName, true); }

bool Catalogue::bringTableBack(const QString& tableName) { return renameTable(tableName, false); }

// On disk the file gets or loses the suffix, and QFile::rename returns false if the target already
// exists. On the server the real schema and name are looked up on the way out and remembered for
// the way back.
bool Catalogue::renameTable(const QString& tableName, bool away) {
  const QString suffix = QStringLiteral(".away");
  if (!server_.store()) {
    const QString path = host::Session::current().resolveTable(tableName);
    return away ? QFile::rename(path, path + suffix) : QFile::rename(path + suffix, path);
  }
  if (away) {
    host::server::ResolvedTable table;
    host::Status why;
    // Has to happen before the rename: afterwards the table's name no longer leads to it.
    if (!server_.store()->resolve(tableName, &table, &why)) return false;
    awayOnServer_[tableName] = {table.table.schema, table.table.name};
  } else if (!awayOnServer_.contains(tableName)) {
    return false;
  }
  // take() also forgets the entry, so bringing a table back twice in a row returns false the
  // second time.
  const auto [schema, name] = away ? awayOnServer_.value(tableName) : awayOnServer_.take(tableName);
  host::server::Connection& connection = server_.store()->connection();
  const QString from = away ? name : name + suffix;
  const QString to = away ? name + suffix : name;
  // RENAME TO takes a bare name, as the table stays in its schema. The suffix contains a dot, so
  // the new name works only when quoted.
  return connection.exec(
      QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3")
          .arg(connection.quoteIdentifier(schema), connection.quoteIdentifier(from), connection.quoteIdentifier(to)));
}

bool Catalogue::refuseInserts(const QString& tableName) {
  if (!server_.store()) {
    sqlite3* db = nullptr;
    const QByteArray path = host::Session::current().resolveTable(tableName).toLocal8Bit();
    // SQLite does not look up the tables in a trigger's body until the trigger fires. Creating it
    // therefore succeeds, and each later insert into records fails on the missing table.
    bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "CREATE TRIGGER refuse_inserts BEFORE INSERT ON records "
                           "BEGIN INSERT INTO no_such_table VALUES (1); END",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    // Also runs after a failed open, since SQLite usually hands back a handle even then; closing a
    // null one does nothing.
    sqlite3_close(db);
    return ok;
  }
  host::server::ResolvedTable table;
  host::Status why;
  if (!server_.store()->resolve(tableName, &table, &why)) return false;
  host::server::Connection& connection = server_.store()->connection();
  const QString function = connection.quoteIdentifier(table.table.schema) + QStringLiteral(".refuse_inserts");
  // Both statements go in one call: the function that raises the error, then the trigger that
  // calls it for each row. The exception aborts the insert.
  return connection.exec(
      QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$BEGIN RAISE EXCEPTION 'the disk is full'; END$$;"
                     "CREATE TRIGGER refuse_inserts BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
          .arg(function, table.qualified));
}

void setField(qint32 id, const QString& field, const QVariant& value) {
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(records::kMainTable) && cursor.edit() && cursor.locate(1, qint64(id)));
  ASSERT_TRUE(cursor.setFieldValue(field, value) && cursor.close());
}

// A table that cannot be opened gives the same empty list as one without records; recordCount
// tells them apart with -1 and 0.
QList<QVariantList> tableRecords(const QString& tableName) {
  QList<QVariantList> records;
  host::tCursor cursor;
  if (!cursor.open(tableName)) return records;
  const int fields = cursor.structure().fields.size();
  cursor.scan([&] {
    QVariantList record;
    for (int i = 1; i <= fields; ++i) record << cursor.fieldValue(i);
    records << record;
    // True keeps the scan going to the next record.
    return true;
  });
  return records;
}

qint64 recordCount(const QString& tableName) {
  host::tCursor cursor;
  if (!cursor.open(tableName)) return -1;
  return cursor.nRecords();
}

// A missing frame or view comes back as a one-entry list naming it, so the caller's comparison
// fails with the reason in its output.
QStringList frameValues(host::Form& form, const QString& frameName) {
  QStringList values;
  QWidget* frame = form.object(frameName).widget();
  if (!frame) return {QStringLiteral("<no frame %1>").arg(frameName)};
  // The form object may be the item view itself or a widget that holds one.
  auto* view = qobject_cast<QAbstractItemView*>(frame);
  if (!view) view = frame->findChild<QAbstractItemView*>();
  if (!view || !view->model()) return {QStringLiteral("<frame %1 has no view>").arg(frameName)};
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    const QString text = view->model()->index(row, 0).data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) values << text;
  }
  return values;
}

// The first button whose object name or caption fits is clicked. True means that it was found:
// click() does nothing on a disabled button.
bool push(host::Form& form, const QString& name) {
  const auto buttons = form.page()->findChildren<QPushButton*>();
  for (QPushButton* button : buttons) {
    if (button->objectName() == name || button->text() == name) {
      button->click();
      return true;
    }
  }
  ADD_FAILURE() << "no button " << name.toStdString();
  return false;
}

// Gives -1 for an empty field, for text that is no whole number and for values outside 32 bits, as
// longIntValue refuses all three.
qint64 number(host::Form& form, const QString& field) {
  bool ok = false;
  const qint64 n = host::longIntValue(form.value(field), &ok);
  return ok ? n : -1;
}

}  // namespace testing_records
