// File > New Catalogue..., Open Catalogue..., Open Recent and Close Catalogue, on the
// window over the fixture's demo catalogue (a folder, or the test server): closing
// leaves no form and frees the private folder for another process, opening goes
// through the start-up check and KICKOFF and is remembered, and what cannot be opened
// or made is said while the window stays usable.

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <functional>

#include "app/cataloguedialog.h"
#include "app/cataloguemenu.h"
#include "app/recentcatalogues.h"
#include "host/forms/formhost.h"
#include "host/session.h"
#include "host/store/server/connectiontarget.h"
#include "host/tables/privatefolderclaim.h"
#include "host/tables/storechoice.h"
#include "host/tables/table.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

class CatalogueMenuTest : public WindowTest {
 protected:
  void TearDown() override {
    WindowTest::TearDown();
    host::releasePrivateFolder();  // claimed by the catalogues the tests opened
  }
  bool onServer() const { return !serverSchemas_.isEmpty(); }
  // The catalogue as the fixture made it and the recent list names it.
  QString catalogue() const {
    return onServer() ? host::server::withoutPasswords(qEnvironmentVariable("QUENNET_TEST_SERVER").trimmed())
                      : QDir::cleanPath(folder_.filePath(QStringLiteral("catalogue")));
  }
  CatalogueMenu& menu() const { return *window_->catalogueMenu(); }
  bool closedPageShown() const {
    auto* page = window_->findChild<QWidget*>(QStringLiteral("NoCataloguePage"));
    return page && page->isVisible();
  }
  QAction* action(const char* name) const { return window_->findChild<QAction*>(QString::fromLatin1(name)); }
  bool editMenuEnabled() const {
    for (QAction* entry : window_->menuBar()->actions())
      if (entry->menu() && entry->menu()->objectName() == QLatin1String("EditMenu")) return entry->isEnabled();
    return false;
  }
  QStringList boxes() const {
    QStringList texts;
    for (const host::RecordingSink::Entry& entry : sink_.entries())
      if (entry.kind == host::RecordingSink::Entry::Box) texts << entry.title + QStringLiteral(": ") + entry.text;
    return texts;
  }
  // What a second quennet process on the same catalogue and private folder says.
  QString secondSession() const {
    QProcess process;
    if (onServer()) process.setWorkingDirectory(QDir::currentPath());
    process.start(QStringLiteral(QUENNET_EXE),
                  {QStringLiteral("drive"), QStringLiteral("-"), QStringLiteral("--workdir"),
                   onServer() ? qEnvironmentVariable("QUENNET_TEST_SERVER") : catalogue(), QStringLiteral("--privdir"),
                   host::Session::current().privDir()});
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write("run WORKPREP\n");
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
  }
};

TEST_F(CatalogueMenuTest, CloseLeavesNoFormAndFreesThePrivateFolderAndOpenBringsTheCatalogueBack) {
  openForm(QStringLiteral("XavDesk.FDL"));
  settle();
  ASSERT_TRUE(menu().close());
  settle();
  EXPECT_TRUE(host::openForms().isEmpty());
  EXPECT_TRUE(closedPageShown());
  EXPECT_EQ(window_->windowTitle().toStdString(), "Quennet");
  EXPECT_FALSE(editMenuEnabled());
  EXPECT_FALSE(action("CloseCatalogue")->isEnabled());
  EXPECT_TRUE(action("OpenCatalogue")->isEnabled());
  EXPECT_TRUE(action("NewCatalogue")->isEnabled());

  ASSERT_TRUE(menu().open(onServer() ? qEnvironmentVariable("QUENNET_TEST_SERVER") : catalogue()))
      << boxes().join(QLatin1Char('\n')).toStdString();
  settle();
  EXPECT_TRUE(menu().isOpen());
  EXPECT_FALSE(closedPageShown());
  EXPECT_TRUE(editMenuEnabled());
  EXPECT_TRUE(window_->windowTitle().startsWith(QStringLiteral("Quennet - ") + QDir::toNativeSeparators(catalogue())))
      << window_->windowTitle().toStdString();
  EXPECT_FALSE(host::openForms().isEmpty()) << "KICKOFF opens the main menu";
  EXPECT_EQ(recentcatalogues::list().value(0).toStdString(), catalogue().toStdString());
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('\n')).toStdString();

  // Opened, the window's session holds the private folder: another session works in
  // one of its own. Closed, the other session gets the given folder.
  EXPECT_TRUE(secondSession().contains(QStringLiteral("of its own")));
  ASSERT_TRUE(menu().close());
  const QString after = secondSession();
  EXPECT_FALSE(after.contains(QStringLiteral("of its own"))) << after.toStdString();
}

TEST_F(CatalogueMenuTest, NewCatalogueMakesOneWithTheDemoDocumentsAndOpensIt) {
  const QString made = QDir::cleanPath(folder_.filePath(QStringLiteral("made here")));
  ASSERT_TRUE(menu().make(made, 7)) << boxes().join(QLatin1Char('\n')).toStdString();
  settle();
  EXPECT_TRUE(menu().isOpen());
  EXPECT_FALSE(host::sessionOnServer());
  EXPECT_EQ(host::Session::current().workDir().toStdString(), made.toStdString());
  EXPECT_EQ(recentcatalogues::list().value(0).toStdString(), made.toStdString());
  host::Table documents(QStringLiteral("TAVOMAIN"));
  qint64 count = -1;
  ASSERT_TRUE(documents.recordCount(&count)) << documents.lastError().message().toStdString();
  EXPECT_EQ(count, 7);
}

TEST_F(CatalogueMenuTest, WhatCannotBeMadeOrOpenedIsSaidAndTheWindowStaysUsable) {
  QDir(folder_.path()).mkpath(QStringLiteral("empty"));
  const QString target = onServer() ? qEnvironmentVariable("QUENNET_TEST_SERVER") : catalogue();
  struct Case {
    const char* name;
    std::function<bool(CatalogueMenu&)> attempt;
    const char* said;
    bool stillOpen;  // the catalogue open before is kept
  };
  const Case cases[] = {
      {"a folder without a catalogue",
       [&](CatalogueMenu& m) { return m.open(folder_.filePath(QStringLiteral("empty"))); },
       "ERROR: There is no catalogue in ", true},
      {"a catalogue made where one is", [&](CatalogueMenu& m) { return m.make(target, 0); },
       "ERROR: The catalogue was not made:\n", true},
      {"a server that does not answer",
       [](CatalogueMenu& m) { return m.open(QStringLiteral("postgresql://127.0.0.1:1/none?connect_timeout=2")); },
       "ERROR: Cannot open the catalogue on the server:\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.clear();
    if (!menu().isOpen()) {
      ASSERT_TRUE(menu().open(target));
    }
    settle();
    EXPECT_FALSE(c.attempt(menu()));
    const QStringList said = boxes();
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.first().startsWith(QString::fromUtf8(c.said))) << said.first().toStdString();
    EXPECT_EQ(menu().isOpen(), c.stillOpen);
    EXPECT_EQ(closedPageShown(), !c.stillOpen);
    EXPECT_TRUE(action("OpenCatalogue")->isEnabled());
  }
}

TEST_F(CatalogueMenuTest, ARecentCatalogueThatIsGoneIsSaidAndRemovedOrKeptAsTheUserAnswers) {
  const QString gone = QDir::cleanPath(folder_.filePath(QStringLiteral("gone")));
  for (const char* answer : {"Keep", "Remove"}) {
    SCOPED_TRACE(answer);
    recentcatalogues::remember(gone);
    sink_.clear();
    sink_.queueAnswer(QString::fromLatin1(answer));
    menu().openRecent(gone);
    ASSERT_EQ(sink_.entries().size(), 1);
    EXPECT_EQ(sink_.entries().first().kind, host::RecordingSink::Entry::Question);
    EXPECT_TRUE(sink_.entries().first().text.contains(QDir::toNativeSeparators(gone)));
    EXPECT_EQ(recentcatalogues::list().contains(gone), QLatin1String(answer) == QLatin1String("Keep"));
    EXPECT_TRUE(menu().isOpen()) << "the catalogue open stays open";
  }
}

TEST(RecentCatalogues, KeepsTheLastFewNewestFirstEachOnce) {
  for (int i = 1; i <= 8; ++i) recentcatalogues::remember(QStringLiteral("/cases/%1").arg(i));
  recentcatalogues::remember(QStringLiteral("/cases/5"));
  EXPECT_EQ(recentcatalogues::list(),
            (QStringList{QStringLiteral("/cases/5"), QStringLiteral("/cases/8"), QStringLiteral("/cases/7"),
                         QStringLiteral("/cases/6"), QStringLiteral("/cases/4"), QStringLiteral("/cases/3")}));
  recentcatalogues::forget(QStringLiteral("/cases/8"));
  EXPECT_FALSE(recentcatalogues::list().contains(QStringLiteral("/cases/8")));
  for (const QString& kept : recentcatalogues::list()) recentcatalogues::forget(kept);
}

TEST(CatalogueDialog, OffersItsButtonOnlyForAPlaceAndDemoDocumentsOnlyWhenTicked) {
  CatalogueDialog dialog(CatalogueDialog::Purpose::New, nullptr);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QPushButton* make = nullptr;
  for (QAbstractButton* button : buttons->buttons())
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) make = qobject_cast<QPushButton*>(button);
  ASSERT_NE(make, nullptr);
  EXPECT_FALSE(make->isEnabled());
  dialog.findChild<QLineEdit*>(QStringLiteral("CataloguePlace"))->setText(QStringLiteral("  /cases/new  "));
  EXPECT_TRUE(make->isEnabled());
  EXPECT_EQ(dialog.catalogue().toStdString(), "/cases/new");
  EXPECT_EQ(dialog.demoCount(), 0);
  dialog.findChild<QCheckBox*>(QStringLiteral("WithDemo"))->setChecked(true);
  EXPECT_EQ(dialog.demoCount(), 200);

  CatalogueDialog open(CatalogueDialog::Purpose::Open, nullptr);
  EXPECT_EQ(open.findChild<QCheckBox*>(QStringLiteral("WithDemo")), nullptr);
}

}  // namespace
}  // namespace windowtest
