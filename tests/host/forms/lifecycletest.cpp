// Opening, closing and waiting: handles, the registry's names, the window's close
// command, and a handler that waits for another form while its own form takes no input.

#include <QPushButton>
#include <QTimer>

#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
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

}  // namespace
}  // namespace formstest
