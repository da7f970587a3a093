#pragma once
// A temporary working directory with tables made for the case, a recording message
// sink, and forms built by the test itself (TestForm) and registered by file name.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/messages/messages.h"
#include "host/store/tablestructure.h"
#include "servercatalogue.h"

namespace formstest {

// A form whose page, handlers and behaviour the test supplies.
class TestForm : public host::Form {
  Q_OBJECT
 public:
  explicit TestForm(const QString& fileName) : host::Form(fileName) {}
  using host::Form::close;  // the own form's close(), beside the close handler
  void open(const host::Event& event) override;
  void arrive(const host::Event& event) override;
  void close(const host::Event& event) override;

  std::function<void(TestForm&, const host::Event&)> onOpen, onArrive, onClose;
  QStringList events;  // "open", "open:Object", "arrive", "close" in the order run
};

// With QUENNET_TEST_STORE=server the tables are made on the test server, in a
// catalogue of each test's own (tests/support/servercatalogue.h); a test about the
// folder store's files skips there (skipOnServer).
bool onServerStore();

class FormsTest : public ::testing::Test {
 protected:
  FormsTest();
  void SetUp() override;
  void TearDown() override;

  // Registers fileName to make a TestForm built by build.
  void defineForm(const QString& fileName, std::function<void(TestForm&)> build);
  // Opens it through handle_ and returns it (fails the test when it does not open).
  TestForm& openForm(const QString& fileName);

  // Creates a table in the working directory and adds the records (values by field).
  void makeTable(const QString& name, const host::TableStructure& structure, const QList<QVariantList>& records = {});
  // The records of a table in record order, each as its field values in text.
  QList<QStringList> records(const QString& name);
  QStringList boxes() const;      // "TITLE: text"
  QStringList questions() const;  // "TITLE: text -> answer taken"

  QTemporaryDir dir_;
  host::testing::ServerCatalogue server_;  // open only on the server store; closed last
  bool serverOpened_ = false;
  host::Status serverError_;
  host::RecordingSink sink_;
  host::FormHandle handle_;
  QStringList registered_;
};

host::FieldDef alpha(const QString& name, int size);
host::FieldDef longInteger(const QString& name);
host::TableStructure structureOf(QList<host::FieldDef> fields, host::KeyKind key = host::KeyKind::None,
                                 int keyFields = 0);
// Lets queued events run (deferred deletes, single-shot timers).
void settle();
// Sends one key event per character, each carrying the whole character as its text,
// as a keyboard or an input method delivers it (an emoji in one event). Unlike
// QTest::keyClicks it takes any character, not only ASCII.
void typeKeys(QWidget* editor, const QString& text);

}  // namespace formstest
