// Which form the user finds in front: the one just worked in stays there when the
// forms it opened close, a waiting form hands the front to the form it waits for,
// and the Window menu and Ctrl+Tab / Ctrl+F6 go from form to form.

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

class ActivationTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(host::runScript(QStringLiteral("KICKOFF")));
    menu_ = openForm(QStringLiteral("XAV.FDL"), nullptr);
    ASSERT_TRUE(menu_);
    push(*menu_, QStringLiteral("Edit Item"));
    desk_ = openForm(QStringLiteral("XavDesk.FDL"), nullptr);
    ASSERT_TRUE(desk_);
    settle();
  }

  // A key with Ctrl (and modifiers) as the user's keyboard sends it to the widget
  // that has the keyboard.
  static void ctrlKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key, Qt::ControlModifier | modifiers);
    settle();
  }

  host::Form* menu_ = nullptr;
  host::Form* desk_ = nullptr;
};

TEST_F(ActivationTest, TheFormJustWorkedInStaysInFrontAfterASearchAndAfterFindersDone) {
  EXPECT_EQ(activeFormName(), "XavDesk.FDL");
  std::string afterSearch, afterCtrlTab, afterEditItem;
  bool finderSeen = false;
  bool focusAfterSearch = false;
  QTimer::singleShot(0, [&] {
    host::Form* finder = openForm(QStringLiteral("Finder.FDL"), nullptr);
    if (!finder) return;
    finderSeen = true;
    EXPECT_TRUE(finder->setValue(QStringLiteral("DocumentTitle"), QStringLiteral("silicone")));
    auto* run = finder->page()->findChild<QPushButton*>(QStringLiteral("RunSearchButton"));
    run->setFocus();
    QTest::keyClick(run, Qt::Key_Space);
    settle();
    afterSearch = activeFormName();
    focusAfterSearch = QApplication::focusWidget() == run;
    // Ctrl+Tab passes by the record form, which waits and takes no input.
    ctrlKey(Qt::Key_Tab);
    afterCtrlTab = activeFormName();
    ctrlKey(Qt::Key_Tab);
    // Edit Item on the menu while the record form waits for FINDER: FINDER, the form
    // that takes the input, comes to the front, not the greyed record form.
    push(*menu_, QStringLiteral("Edit Item"));
    settle();
    afterEditItem = activeFormName();
    push(*finder, QStringLiteral("DoneButton"));
  });
  auto* find = desk_->page()->findChild<QPushButton*>(QStringLiteral("FindButton"));
  find->setFocus();
  QTest::keyClick(find, Qt::Key_Space);
  settle();
  ASSERT_TRUE(finderSeen);
  EXPECT_EQ(afterSearch, "Finder.FDL");
  EXPECT_TRUE(focusAfterSearch) << "the keyboard is back on Run Search, not on Reset Search";
  EXPECT_EQ(afterCtrlTab, "XAV.FDL");
  EXPECT_EQ(afterEditItem, "Finder.FDL");
  EXPECT_EQ(activeFormName(), "XavDesk.FDL");
  EXPECT_TRUE(desk_->runtime()->window()->isEnabled());
  // and takes the keyboard again where the user left it
  EXPECT_EQ(QApplication::focusWidget(), find);
}

TEST_F(ActivationTest, CtrlTabCtrlF6AndTheWindowMenuGoFromFormToForm) {
  push(*menu_, QStringLiteral("Edit Types"));
  settle();
  ASSERT_EQ(activeFormName(), "KindList.FDL");
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // In the order the forms opened, round: menu, record form, item types.
  ctrlKey(Qt::Key_Tab);
  EXPECT_EQ(activeFormName(), "XAV.FDL");
  ctrlKey(Qt::Key_F6);
  EXPECT_EQ(activeFormName(), "XavDesk.FDL");
  ctrlKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(activeFormName(), "XAV.FDL");
  ctrlKey(Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(activeFormName(), "KindList.FDL");

  // The Window menu lists the open forms by their titles, the one in front ticked.
  auto* windowMenu = window_->findChild<QMenu*>(QStringLiteral("WindowMenu"));
  ASSERT_TRUE(windowMenu);
  windowMenu->popup(QPoint(0, 0));
  settle();
  QStringList listed, ticked;
  QAction* menuEntry = nullptr;
  for (QAction* entry : windowMenu->actions()) {
    if (!entry->isCheckable()) continue;
    listed << entry->text();
    if (entry->isChecked()) ticked << entry->text();
    if (entry->text() == QLatin1String("&1 Main Menu")) menuEntry = entry;
  }
  windowMenu->hide();
  EXPECT_EQ(listed.join(QLatin1Char('|')).toStdString(), "&1 Main Menu|&2 Document Record|&3 Item Types");
  EXPECT_EQ(ticked.join(QLatin1Char('|')).toStdString(), "&3 Item Types");
  ASSERT_TRUE(menuEntry);
  menuEntry->trigger();
  EXPECT_EQ(activeFormName(), "XAV.FDL");

  // Cascade: each form a title bar below the one before, showing its whole page
  // where the area has room (the record form does).
  window_->findChild<QAction*>(QStringLiteral("Cascade"))->trigger();
  settle();
  auto* deskWindow = qobject_cast<QMdiSubWindow*>(desk_->runtime()->window());
  ASSERT_TRUE(deskWindow && !deskWindow->isMaximized());
  EXPECT_GT(deskWindow->y(), 0);
  const QSize shown = deskWindow->widget()->size();
  EXPECT_TRUE(shown.width() >= desk_->page()->width() && shown.height() >= desk_->page()->height())
      << shown.width() << "x" << shown.height();

  // Tile: every form in view, none over another.
  window_->findChild<QAction*>(QStringLiteral("Tile"))->trigger();
  settle();
  const QList<QMdiSubWindow*> windows = window_->formArea()->subWindowList();
  ASSERT_EQ(windows.size(), 3);
  for (QMdiSubWindow* one : windows) {
    EXPECT_TRUE(window_->formArea()->viewport()->rect().contains(one->geometry()));
    for (QMdiSubWindow* other : windows) EXPECT_TRUE(one == other || !one->geometry().intersects(other->geometry()));
  }
}

}  // namespace
}  // namespace windowtest
