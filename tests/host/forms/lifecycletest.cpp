// Opening, closing and waiting: handles, the registry's names, the window's close
// command, and a handler that waits for another form while its own form takes no input.

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
#include "host/tables/tablehealth.h"
#include "tests/host/forms/formsfixture.h"

namespace formstest {
namespace {

TEST_F(FormsTest, UnknownFormOpensNothingAndSaysNothing) {
  host::FormHandle handle;
  EXPECT_FALSE(handle.open(QStringLiteral("Nowhere.FDL")));
  EXPECT_FALSE(handle.isOpen());
  EXPECT_TRUE(host::openForms().isEmpty());
  EXPECT_TRUE(sink_.entries().isEmpty());
}

TEST_F(FormsTest, SecondOpenIntoTheSameHandleBringsTheFormForward) {
  defineForm(QStringLiteral("Once.FDL"), [](TestForm&) {});
  TestForm& form = openForm(QStringLiteral("Once.FDL"));
  ASSERT_TRUE(handle_.open(QStringLiteral("ONCE.fdl")));
  EXPECT_EQ(host::openForms(), QList<host::Form*>({&form}));
  EXPECT_EQ(form.events, QStringList({QStringLiteral("open"), QStringLiteral("arrive")}));
  host::FormHandle other;  // a handle of its own opens a second window
  ASSERT_TRUE(other.open(QStringLiteral("Once.FDL")));
  EXPECT_EQ(host::openForms().size(), 2);
}

TEST_F(FormsTest, WindowCloseCommandRunsTheCloseHandlerOnce) {
  defineForm(QStringLiteral("Closing.FDL"), [](TestForm&) {});
  TestForm& form = openForm(QStringLiteral("Closing.FDL"));
  int closes = 0;
  form.onClose = [&closes](TestForm&, const host::Event& event) { closes += event.isOwn() ? 1 : 0; };
  form.runtime()->window()->close();
  settle();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(handle_.isOpen());
  EXPECT_TRUE(host::openForms().isEmpty());
  EXPECT_FALSE(handle_.close());
}

TEST_F(FormsTest, WaitGoesOnUntilTheAwaitedFormClosesWhileTheWaiterTakesNoInput) {
  bool resumed = false;
  host::FormHandle callee;
  defineForm(QStringLiteral("Callee.FDL"), [](TestForm& form) { form.setTitle(QStringLiteral("Callee")); });
  defineForm(QStringLiteral("Caller.FDL"), [&callee, &resumed](TestForm& form) {
    form.addButton(QStringLiteral("Go"), QStringLiteral("Go"), QRect(5, 5, 80, 24), [&callee, &resumed] {
      callee.open(QStringLiteral("Callee.FDL"));
      callee.wait();
      resumed = true;
    });
  });
  TestForm& caller = openForm(QStringLiteral("Caller.FDL"));
  QWidget* callerWindow = caller.runtime()->window();
  bool disabledWhileWaiting = false;
  bool resumedEarly = true;
  QTimer::singleShot(0, [&] {
    disabledWhileWaiting = !callerWindow->isEnabled();
    resumedEarly = resumed;
    ASSERT_TRUE(callee.isOpen());
    EXPECT_EQ(callee.form()->title(), QStringLiteral("Callee"));
    callee.close();
  });
  auto* go = caller.page()->findChild<QPushButton*>(QStringLiteral("Go"));
  ASSERT_NE(go, nullptr);
  go->click();  // returns once the wait is over
  EXPECT_TRUE(disabledWhileWaiting);
  EXPECT_FALSE(resumedEarly);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(callerWindow->isEnabled());
  EXPECT_FALSE(callee.wait());  // not open: returns at once
}

// A form does not wait for the full check of its tables: a table whose pages are
// damaged behind a whole header is said, once, by name and reason, when the verdict
// comes to the event loop, even when a check that waits took the verdict first;
// opening the form again does not say it again.
TEST_F(FormsTest, ADamagedTableOfAFormIsReportedOnceWhenItsCheckEnds) {
  if (onServerStore()) GTEST_SKIP() << "a case about the folder store's files";
  QList<QVariantList> records;
  for (int id = 1; id <= 3000; ++id) records.append({id, QStringLiteral("RECORD %1 OF THE BIG TABLE").arg(id)});
  makeTable(
      QStringLiteral("BIG.DB"),
      structureOf({longInteger(QStringLiteral("ID")), alpha(QStringLiteral("Name"), 40)}, host::KeyKind::Unique, 1),
      records);
  {
    QFile file(dir_.filePath(QStringLiteral("BIG.DB")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 4096 * 12);
    ASSERT_TRUE(file.seek(4096 * 8));
    ASSERT_EQ(file.write(QByteArray(4096 * 4, '\x5a')), 4096 * 4);
  }
  defineForm(QStringLiteral("Big.FDL"),
             [](TestForm& form) { form.setMasterTable(QStringLiteral("BIG.DB"), QStringLiteral("Big")); });
  const auto damageBoxes = [this] { return boxes().filter(QStringLiteral("ERROR: Table BIG.DB is damaged:\n")); };
  host::FormHandle first;
  first.open(QStringLiteral("Big.FDL"));
  // A check that waits for the verdict meanwhile takes it without a box; the form's
  // report still comes.
  EXPECT_FALSE(host::TableHealth::check(QStringLiteral("BIG.DB"), nullptr));
  QElapsedTimer waited;
  waited.start();
  while (damageBoxes().isEmpty() && waited.elapsed() < 20000) {
    settle();
    QThread::msleep(5);
  }
  EXPECT_EQ(damageBoxes().size(), 1) << boxes().join(QLatin1Char('|')).toStdString();
  first.close();
  settle();
  host::FormHandle second;
  second.open(QStringLiteral("Big.FDL"));
  settle();
  EXPECT_EQ(damageBoxes().size(), 1) << boxes().join(QLatin1Char('|')).toStdString();
  second.close();
}

}  // namespace
}  // namespace formstest
