// Saved searches and the search log in the real window: Save Search takes FINDER's
// criteria while FINDER is open, the Searches window runs one again through the
// record form's Find (the record form then shows its hits), asks before it deletes
// or replaces, and the Search Log window lists the runs and says a log it cannot
// read as a failure.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "app/searcheswindow.h"
#include "app/searchlogwindow.h"
#include "app/searchmenu.h"
#include "host/forms/formregistry.h"
#include "host/searches/savedsearches.h"
#include "host/searches/searchlog.h"
#include "host/tables/table.h"
#include "host/values/values.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

QWidget* topLevel(const QString& objectName) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->objectName() == objectName) return widget;
  return nullptr;
}

void click(QWidget* window, const QString& button) {
  auto* found = window ? window->findChild<QPushButton*>(button) : nullptr;
  ASSERT_NE(found, nullptr) << button.toStdString();
  ASSERT_TRUE(found->isEnabled()) << button.toStdString();
  found->click();
  settle();
}

class SearchWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(host::runScript(QStringLiteral("KICKOFF")));
    host::Form* menu = openForm(QStringLiteral("XAV.FDL"), nullptr);
    ASSERT_TRUE(menu);
    push(*menu, QStringLiteral("Edit Item"));
    desk_ = openForm(QStringLiteral("XavDesk.FDL"), nullptr);
    ASSERT_TRUE(desk_);
    saveSearch_ = window_->findChild<QAction*>(QStringLiteral("SaveSearch"));
    ASSERT_TRUE(saveSearch_);
    settle();
  }
  qint64 recordsShown() { return host::longIntValue(desk_->value(QStringLiteral("Number_of_Records"))); }
  // Presses Find on the record form; inside, while FINDER is open, does what inFinder
  // says, then FINDER's Done.
  void findWith(const std::function<void(host::Form&)>& inFinder) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      host::Form* finder = openForm(QStringLiteral("Finder.FDL"), nullptr);
      if (!finder) return;
      seen = true;
      inFinder(*finder);
      push(*finder, QStringLiteral("DoneButton"));
    });
    push(*desk_, QStringLiteral("FindButton"));
    settle();
    EXPECT_TRUE(seen);
  }

  host::Form* desk_ = nullptr;
  QAction* saveSearch_ = nullptr;
};

TEST_F(SearchWindowTest, SaveSearchTakesFindersCriteriaAndTheSearchesWindowRunsThemThroughFind) {
  EXPECT_FALSE(saveSearch_->isEnabled());  // no FINDER open
  const qint64 all = recordsShown();
  qint64 found = 0;
  findWith([&](host::Form& finder) {
    EXPECT_TRUE(saveSearch_->isEnabled());
    EXPECT_TRUE(finder.setValue(QStringLiteral("DocumentTitle"), QStringLiteral("silicone")));
    push(finder, QStringLiteral("RunSearchButton"));
    saveSearch_->trigger();
    settle();
    QWidget* dialog = topLevel(QStringLiteral("SaveSearch"));
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("SearchName"))->setText(QStringLiteral("Silicone titles"));
    click(dialog, QStringLiteral("Save"));
    EXPECT_FALSE(topLevel(QStringLiteral("SaveSearch")));
  });
  found = recordsShown();
  ASSERT_GT(found, 0);
  ASSERT_LT(found, all);
  EXPECT_FALSE(saveSearch_->isEnabled());
  host::SavedSearch saved;
  ASSERT_TRUE(host::SavedSearches().find(QStringLiteral("Silicone titles"), false, &saved));
  EXPECT_EQ(saved.text, "DocumentTitle=\"SILICONE\"");

  push(*desk_, QStringLiteral("ResetButton"));
  settle();
  ASSERT_EQ(recordsShown(), all);
  // Run in the Searches window: the record form's Find opens FINDER with the
  // criteria and runs them; when FINDER is done the record form shows the hits.
  SearchesWindow* searches = window_->searchMenu()->showSearches();
  settle();
  QTimer done;
  done.setInterval(20);
  QObject::connect(&done, &QTimer::timeout, [&] {
    host::Form* finder = openForm(QStringLiteral("Finder.FDL"), nullptr);
    if (!finder || sink_.entries().isEmpty()) return;
    done.stop();
    EXPECT_EQ(finder->value(QStringLiteral("DocumentTitle")).toString(), "SILICONE");
    push(*finder, QStringLiteral("DoneButton"));
  });
  sink_.clear();
  done.start();
  click(searches, QStringLiteral("RunSearch"));
  EXPECT_FALSE(done.isActive());
  EXPECT_EQ(recordsShown(), found);
  QList<host::SearchLogEntry> entries;
  ASSERT_TRUE(host::SearchLog().entries(0, &entries));
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].digest, entries[1].digest);
}

TEST_F(SearchWindowTest, TheSearchesWindowAsksBeforeItDeletesOrReplaces) {
  host::SavedSearch search;
  search.name = QStringLiteral("Motions");
  search.team = true;
  search.text = QStringLiteral("DocumentTitle=\"MOTION\"");
  ASSERT_TRUE(host::SavedSearches().save(search, false));
  SearchesWindow* searches = window_->searchMenu()->showSearches();
  settle();
  auto* list = searches->findChild<QTableWidget*>(QStringLiteral("SearchList"));
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 1)->text(), "Team");

  // Save As under the same name, for the team: asked, and kept when not replaced.
  click(searches, QStringLiteral("SaveSearchAs"));
  QWidget* dialog = topLevel(QStringLiteral("SaveSearch"));
  ASSERT_TRUE(dialog);
  dialog->findChild<QAbstractButton*>(QStringLiteral("ForTheTeam"))->click();
  sink_.queueAnswer(QStringLiteral("Cancel"));
  click(dialog, QStringLiteral("Save"));
  ASSERT_EQ(sink_.entries().size(), 1);
  EXPECT_EQ(sink_.entries()[0].text, "The team has a saved search named \"Motions\".\nReplace it?");
  EXPECT_TRUE(topLevel(QStringLiteral("SaveSearch")));  // what was typed is still there
  click(dialog, QStringLiteral("Cancel"));

  sink_.clear();
  sink_.queueAnswer(QStringLiteral("Cancel"));
  click(searches, QStringLiteral("DeleteSearch"));
  ASSERT_EQ(sink_.entries().size(), 1);
  EXPECT_EQ(sink_.entries()[0].text, "Delete the team's saved search \"Motions\"?");
  EXPECT_EQ(list->rowCount(), 1);
  sink_.queueAnswer(QStringLiteral("Delete"));
  click(searches, QStringLiteral("DeleteSearch"));
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(searches->findChild<QPushButton*>(QStringLiteral("RunSearch"))->isEnabled());
  QList<host::SavedSearch> left;
  ASSERT_TRUE(host::SavedSearches().list(&left));
  EXPECT_TRUE(left.isEmpty());
}

TEST_F(SearchWindowTest, TheSearchLogWindowListsTheRunsAndSaysALogItCannotRead) {
  findWith([](host::Form& finder) {
    EXPECT_TRUE(finder.setValue(QStringLiteral("DocumentTitle"), QStringLiteral("motion")));
    push(finder, QStringLiteral("RunSearchButton"));
  });
  SearchLogWindow* log = window_->searchMenu()->showSearchLog();
  settle();
  auto* list = log->findChild<QTableWidget*>(QStringLiteral("LogList"));
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 4)->text(), "FINDER criteria");
  EXPECT_EQ(list->item(0, 5)->text(), "DocumentTitle=\"MOTION\"");
  log->close();
  settle();

  // The log replaced by a table of another structure.
  host::TableStructure other;
  other.fields = {{QStringLiteral("Note"), host::FieldType::Alpha, 10}};
  host::Table damaged(QStringLiteral("OTHERLOG.DB"));
  ASSERT_TRUE(damaged.create(other));
  ASSERT_TRUE(damaged.copy(host::kSearchLogTable)) << damaged.lastError().message().toStdString();
  log = window_->searchMenu()->showSearchLog();
  settle();
  list = log->findChild<QTableWidget*>(QStringLiteral("LogList"));
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_EQ(log->findChild<QLabel*>(QStringLiteral("SearchLogNote"))->text(),
            "The search log cannot be read: SRCHLOG.DB is not a table of searches: it has no field SeqNo");
}

}  // namespace
}  // namespace windowtest
