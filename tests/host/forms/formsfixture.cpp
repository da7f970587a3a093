#include "tests/host/forms/formsfixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/forms/tableframemodel.h"
#include "host/session.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"

namespace formstest {

void TestForm::open(const host::Event& event) {
  // An event that is not the form's own carries its target, so one for DETAIL is logged as
  // open:DETAIL. The entry is made before the hook runs, so the hook already finds it in events.
  events.append(event.isOwn() ? QStringLiteral("open") : QStringLiteral("open:") + event.target());
  if (onOpen) onOpen(*this, event);
}

void TestForm::arrive(const host::Event& event) {
  events.append(QStringLiteral("arrive"));
  if (onArrive) onArrive(*this, event);
}

void TestForm::close(const host::Event& event) {
  events.append(QStringLiteral("close"));
  if (onClose) onClose(*this, event);
}

void settle() {
  // One round is not enough when a handled event queues another. Deferred deletes are sent
  // explicitly because processEvents() alone does not deliver them here.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

// Opened here, before the members of a test's own fixture are made: a cursor takes its
// store when it is made.
FormsTest::FormsTest() {
  // A constructor cannot use ASSERT, so the outcome is kept in serverOpened_ and serverError_ for
  // SetUp to check.
  if (onServerStore() && host::testing::ServerCatalogue::serverRuns()) serverOpened_ = server_.open(&serverError_);
}

void FormsTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  QDir().mkpath(dir_.filePath(QStringLiteral("private")));
  host::Session::current().setWorkDir(dir_.path());
  host::Session::current().setPrivDir(dir_.filePath(QStringLiteral("private")));
  host::setMessageSink(&sink_);
  if (!onServerStore()) return;
  // Comes before the check of serverOpened_, which is also false when no server runs: that case is
  // a skip, not a failure.
  if (!host::testing::ServerCatalogue::serverRuns())
    GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
  ASSERT_TRUE(serverOpened_) << serverError_.message().toStdString();
}

void FormsTest::TearDown() {
  for (host::Form* form : host::openForms()) delete form;
  // Deletes still queued run while the registry entries and the sink are in place.
  settle();
  for (const QString& name : registered_) host::FormRegistry::instance().unregister(name);
  host::setMessageSink(nullptr);
}

void FormsTest::defineForm(const QString& fileName, std::function<void(TestForm&)> build) {
  // Name and builder are captured by value, since the registry calls this after defineForm has
  // returned.
  host::FormRegistry::instance().registerForm(fileName, [fileName, build] {
    auto* form = new TestForm(fileName);
    build(*form);
    return form;
  });
  registered_.append(fileName);
}

TestForm& FormsTest::openForm(const QString& fileName) {
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(handle_.open(fileName));
  auto* form = qobject_cast<TestForm*>(handle_.form());
  EXPECT_NE(form, nullptr);
  return *form;
}

void FormsTest::makeTable(const QString& name, const host::TableStructure& structure,
                          const QList<QVariantList>& records) {
  host::Table table(name);
  // A failed ASSERT leaves only makeTable; the calling test goes on unless it checks
  // HasFatalFailure().
  ASSERT_TRUE(table.create(structure)) << table.lastError().message().toStdString();
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(name));
  ASSERT_TRUE(cursor.edit());
  for (const QVariantList& record : records) {
    ASSERT_TRUE(cursor.insertRecord());
    // Fields count from 1 and list items from 0: {1, ONE, 1990} fills fields 1, 2 and 3.
    for (int i = 0; i < record.size(); ++i) ASSERT_TRUE(cursor.setFieldValue(i + 1, record[i]));
    ASSERT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
  }
  cursor.close();
}

QList<QStringList> FormsTest::records(const QString& name) {
  QList<QStringList> result;
  host::tCursor cursor;
  // A table that does not open gives the same empty list as a table without records.
  if (!cursor.open(name)) return result;
  const int fields = int(cursor.structure().fields.size());
  cursor.scan([&] {
    QStringList record;
    for (int i = 1; i <= fields; ++i) record.append(host::displayText(cursor.fieldValue(i)));
    result.append(record);
    return true;
  });
  return result;
}

QStringList FormsTest::questions() const {
  QStringList list;
  for (const host::RecordingSink::Entry& entry : sink_.entries()) {
    if (entry.kind == host::RecordingSink::Entry::Question)
      list.append(entry.title + QStringLiteral(": ") + entry.text + QStringLiteral(" -> ") + entry.answer);
  }
  return list;
}

QStringList FormsTest::boxes() const {
  QStringList list;
  for (const host::RecordingSink::Entry& entry : sink_.entries()) {
    if (entry.kind == host::RecordingSink::Entry::Box) list.append(entry.title + QStringLiteral(": ") + entry.text);
  }
  return list;
}

void typeKeys(QWidget* editor, const QString& text) {
  // Going by code point keeps a surrogate pair together: the letter a and U+1F600 are three QChars
  // but two events.
  for (const uint character : QStringView(text).toUcs4()) {
    const char32_t c = character;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
    QApplication::sendEvent(editor, &press);
  }
}

host::FieldDef alpha(const QString& name, int size) { return {name, host::FieldType::Alpha, size}; }
host::FieldDef longInteger(const QString& name) { return {name, host::FieldType::LongInteger, 0}; }

host::TableStructure structureOf(QList<host::FieldDef> fields, host::KeyKind key, int keyFields) {
  host::TableStructure structure;
  structure.fields = std::move(fields);
  structure.keyKind = key;
  structure.keyFieldCount = keyFields;
  return structure;
}

}  // namespace formstest
