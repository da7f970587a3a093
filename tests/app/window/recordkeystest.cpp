// The record form's navigation as the keyboard and the pointer find it: each of the
// ten buttons says what it does, and PageDown / PageUp / Ctrl+End / Ctrl+Home move
// from wherever the keyboard is on the form, posting what was typed first.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "host/forms/fieldbox.h"
#include "host/forms/tableframe.h"
#include "host/tables/tcursor.h"
#include "tests/app/window/windowfixture.h"

namespace windowtest {
namespace {

class RecordKeysTest : public WindowTest {
 protected:
  qint64 position() { return desk_->value(QStringLiteral("Record_Number")).toLongLong(); }
  QWidget* editorOf(const QString& field) { return desk_->page()->findChild<host::FieldBox*>(field)->editor(); }

  host::Form* desk_ = nullptr;
};

TEST_F(RecordKeysTest, NavigationButtonsSayWhatTheyDo) {
  desk_ = &openForm(QStringLiteral("XavDesk.FDL"));
  const struct {
    const char* caption;
    const char* toolTip;
  } buttons[] = {
      {"||<", "First record"},      {"|<<", "Back 1000 records"},  {"|<", "Back 100 records"},
      {"<<", "Back 10 records"},    {"<", "Previous record"},      {">", "Next record"},
      {">>", "Forward 10 records"}, {">|", "Forward 100 records"}, {">>|", "Forward 1000 records"},
      {">||", "Last record"},
  };
  for (const auto& expected : buttons) {
    QPushButton* found = nullptr;
    for (QPushButton* button : desk_->page()->findChildren<QPushButton*>())
      if (button->text() == QLatin1String(expected.caption)) found = button;
    ASSERT_TRUE(found) << expected.caption;
    EXPECT_EQ(found->toolTip().toStdString(), expected.toolTip);
  }
}

TEST_F(RecordKeysTest, PageKeysStepAndCtrlHomeEndGoToTheEndsFromAnyField) {
  desk_ = &openForm(QStringLiteral("XavDesk.FDL"));
  settle();
  ASSERT_EQ(position(), 1);
  const qint64 count = desk_->value(QStringLiteral("Number_of_Records")).toLongLong();
  ASSERT_EQ(count, 40);

  QWidget* title = editorOf(QStringLiteral("Title"));  // several lines: its own keys would page it
  QTest::keyClick(title, Qt::Key_PageDown);
  EXPECT_EQ(position(), 2);
  QTest::keyClick(editorOf(QStringLiteral("ItemType")), Qt::Key_PageDown);
  EXPECT_EQ(position(), 3);
  QTest::keyClick(title, Qt::Key_PageUp);
  EXPECT_EQ(position(), 2);
  QTest::keyClick(title, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(position(), count);
  QTest::keyClick(title, Qt::Key_PageDown);  // at the last record it stays
  EXPECT_EQ(position(), count);
  auto* names = desk_->page()->findChild<host::TableFrame*>(QStringLiteral("TAVONAME"));
  QTest::keyClick(names, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(position(), 1);

  // A change typed before the key is posted with the move.
  QTest::keyClicks(title, QStringLiteral(" typed"));
  const QString typed = desk_->value(QStringLiteral("Title")).toString();
  ASSERT_TRUE(typed.contains(QLatin1String(" typed")));
  QTest::keyClick(title, Qt::Key_PageDown);
  EXPECT_EQ(position(), 2);
  host::tCursor main;
  ASSERT_TRUE(main.open(QStringLiteral("TAVOMAIN.DB")));
  EXPECT_EQ(main.fieldValue(QStringLiteral("Title")).toString(), typed);
}

}  // namespace
}  // namespace windowtest
