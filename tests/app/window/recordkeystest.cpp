// The record form's navigation as the keyboard and the pointer find it: each of the
// ten buttons says what it does and its key; PageDown / PageUp / Ctrl+PageDown /
// Ctrl+PageUp move from wherever the keyboard is on the form, posting what was typed
// first; in a text field the keys a text field understands (Ctrl+End, Ctrl+Del, ...)
// keep their text meaning; Go to Document (Ctrl+G) moves to an ID typed.

#include <QApplication>
#include <QLineEdit>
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
      {"||<", "First record (Ctrl+PgUp)"}, {"|<<", "Back 1000 records"},
      {"|<", "Back 100 records"},          {"<<", "Back 10 records"},
      {"<", "Previous record (PgUp)"},     {">", "Next record (PgDown)"},
      {">>", "Forward 10 records"},        {">|", "Forward 100 records"},
      {">>|", "Forward 1000 records"},     {">||", "Last record (Ctrl+PgDown)"},
  };
  for (const auto& expected : buttons) {
    QPushButton* found = nullptr;
    for (QPushButton* button : desk_->page()->findChildren<QPushButton*>())
      if (button->text() == QLatin1String(expected.caption)) found = button;
    ASSERT_TRUE(found) << expected.caption;
    EXPECT_EQ(found->toolTip().toStdString(), expected.toolTip);
  }
}

TEST_F(RecordKeysTest, PageKeysStepFromAnyFieldAndCtrlHomeEndGoToTheEndsOutsideText) {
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
  QTest::keyClick(title, Qt::Key_PageDown, Qt::ControlModifier);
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

// Each key pressed with the keyboard in a place of the form, on record 2 of 40, with
// "alpha beta gamma" in the text field and its cursor before "beta": what a text
// field understands changes the text or moves the cursor there and leaves the
// record; the record keys move the record from every place; Ctrl+Del asks to delete
// the document only outside a text field.
TEST_F(RecordKeysTest, EachKeyKeepsItsTextMeaningInATextFieldAndMovesTheRecordElsewhere) {
  desk_ = &openForm(QStringLiteral("XavDesk.FDL"));
  settle();
  enum class Expect { Text, Move, AskDelete };
  const struct {
    const char* place;  // a field, a detail grid or a button
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Expect expect;
    const char* text;  // Text: the field's text afterwards
    int cursor;        // Text: the cursor's place afterwards
    qint64 record;     // Move: the position afterwards
  } cases[] = {
      {"Title", Qt::Key_End, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 16, 0},
      {"Title", Qt::Key_Home, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 0, 0},
      {"Summary", Qt::Key_Home, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 0, 0},
      {"Summary", Qt::Key_End, Qt::NoModifier, Expect::Text, "alpha beta gamma", 16, 0},
      {"Title", Qt::Key_Home, Qt::NoModifier, Expect::Text, "alpha beta gamma", 0, 0},
      {"Title", Qt::Key_Delete, Qt::ControlModifier, Expect::Text, "alpha gamma", 6, 0},
      {"Title", Qt::Key_Backspace, Qt::ControlModifier, Expect::Text, "beta gamma", 0, 0},
      {"Title", Qt::Key_Right, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 11, 0},
      {"Title", Qt::Key_Left, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 0, 0},
      {"ItemType", Qt::Key_End, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 16, 0},
      {"ItemType", Qt::Key_Home, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 0, 0},
      {"ItemType", Qt::Key_End, Qt::NoModifier, Expect::Text, "alpha beta gamma", 16, 0},
      {"ItemType", Qt::Key_Delete, Qt::ControlModifier, Expect::Text, "alpha gamma", 6, 0},
      {"ItemType", Qt::Key_Backspace, Qt::ControlModifier, Expect::Text, "beta gamma", 0, 0},
      {"ItemType", Qt::Key_Right, Qt::ControlModifier, Expect::Text, "alpha beta gamma", 11, 0},
      {"Title", Qt::Key_PageDown, Qt::NoModifier, Expect::Move, nullptr, 0, 3},
      {"Summary", Qt::Key_PageUp, Qt::NoModifier, Expect::Move, nullptr, 0, 1},
      {"Title", Qt::Key_PageDown, Qt::ControlModifier, Expect::Move, nullptr, 0, 40},
      {"Summary", Qt::Key_PageUp, Qt::ControlModifier, Expect::Move, nullptr, 0, 1},
      {"ItemType", Qt::Key_PageDown, Qt::ControlModifier, Expect::Move, nullptr, 0, 40},
      {"TAVONAME", Qt::Key_End, Qt::ControlModifier, Expect::Move, nullptr, 0, 40},
      {"TAVONAME", Qt::Key_Home, Qt::ControlModifier, Expect::Move, nullptr, 0, 1},
      {"TAVONAME", Qt::Key_PageDown, Qt::ControlModifier, Expect::Move, nullptr, 0, 40},
      {"NextRecordButton", Qt::Key_End, Qt::ControlModifier, Expect::Move, nullptr, 0, 40},
      {"NextRecordButton", Qt::Key_Delete, Qt::ControlModifier, Expect::AskDelete, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string label =
        std::string(c.place) + " " + QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    desk_->home();
    desk_->nextRecord();
    ASSERT_EQ(position(), 2) << label;
    QWidget* target = nullptr;
    if (auto* box = desk_->page()->findChild<host::FieldBox*>(QString::fromLatin1(c.place))) {
      target = box->editor();
    } else {
      target = desk_->page()->findChild<QWidget*>(QString::fromLatin1(c.place));
    }
    ASSERT_TRUE(target) << label;
    auto* line = qobject_cast<QLineEdit*>(target);
    auto* lines = qobject_cast<QPlainTextEdit*>(target);
    const QString start = QStringLiteral("alpha beta gamma");
    if (line) {
      line->setText(start);
      line->setCursorPosition(6);
    } else if (lines) {
      lines->setPlainText(start);
      QTextCursor cursor = lines->textCursor();
      cursor.setPosition(6);
      lines->setTextCursor(cursor);
    }
    target->setFocus();
    settle();
    sink_.clear();
    QTest::keyClick(target, c.key, c.modifiers);
    settle();
    int asked = 0;
    for (const host::RecordingSink::Entry& entry : sink_.entries())
      if (entry.kind == host::RecordingSink::Entry::Question) ++asked;
    switch (c.expect) {
      case Expect::Text:
        EXPECT_EQ(position(), 2) << label;
        EXPECT_EQ(asked, 0) << label;
        ASSERT_TRUE(line || lines) << label;
        EXPECT_EQ((line ? line->text() : lines->toPlainText()).toStdString(), c.text) << label;
        EXPECT_EQ(line ? line->cursorPosition() : lines->textCursor().position(), c.cursor) << label;
        break;
      case Expect::Move:
        EXPECT_EQ(position(), c.record) << label;
        EXPECT_EQ(asked, 0) << label;
        break;
      case Expect::AskDelete:
        EXPECT_EQ(position(), 2) << label;
        EXPECT_EQ(asked, 1) << label;  // the default answer keeps the document
        break;
    }
    desk_->cancelChange();
  }
}

// Go to Document (Ctrl+G) in its dialog: the ID typed is shown, among the documents
// the view shows; an ID that no document has, or one that the view's filter leaves
// out, is said and the form stays where it is with the dialog open for another ID.
TEST_F(RecordKeysTest, GoToDocumentMovesToTheIdTypedWithinTheViewAndSaysWhenItCannot) {
  desk_ = &openForm(QStringLiteral("XavDesk.FDL"));
  settle();
  const auto id = [this] { return desk_->value(QStringLiteral("ID")).toLongLong(); };
  const auto dialog = []() -> QWidget* {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("GoToDocument") && widget->isVisible()) return widget;
    return nullptr;
  };
  const struct {
    const char* typed;
    bool filtered;  // the view shows only IDs 5, 9 and 12
    qint64 id;      // the document shown afterwards
    qint64 record;  // its position in the view
    const char* said;
  } cases[] = {
      {"17", false, 17, 17, nullptr},
      {" 3 ", false, 3, 3, nullptr},
      {"999", false, 3, 3, "There is no document with ID 999"},
      {"abc", false, 3, 3, "ID: \"abc\" is not a whole number"},
      {"", false, 3, 3, "Type the ID of the document to go to"},
      {"12", true, 12, 3, nullptr},
      {"9", true, 9, 2, nullptr},
      {"7", true, 9, 2, "The document with ID 7 is not among the 3 documents shown:\nthe view is filtered."},
      {"999", true, 9, 2, "There is no document with ID 999"},
  };
  bool filtered = false;
  for (const auto& c : cases) {
    if (c.filtered && !filtered) {
      host::tCursor found;
      ASSERT_TRUE(found.open(QStringLiteral("TAVOMAIN.DB")));
      ASSERT_TRUE(found.setGenFilter({{QStringLiteral("ID"), QStringLiteral("5 OR 9 OR 12")}}));
      ASSERT_TRUE(desk_->dmResync(QStringLiteral("TAVOMAIN.DB"), found));
      ASSERT_EQ(desk_->value(QStringLiteral("Number_of_Records")).toLongLong(), 3);
      filtered = true;
    }
    QWidget* title = editorOf(QStringLiteral("Title"));
    title->setFocus();
    sink_.clear();
    QTest::keyClick(title, Qt::Key_G, Qt::ControlModifier);
    settle();
    QWidget* box = dialog();
    ASSERT_TRUE(box) << c.typed;
    box->findChild<QLineEdit*>(QStringLiteral("RecordKey"))->setText(QString::fromLatin1(c.typed));
    box->findChild<QPushButton*>(QStringLiteral("Go"))->click();
    settle();
    EXPECT_EQ(id(), c.id) << c.typed;
    EXPECT_EQ(position(), c.record) << c.typed;
    if (!c.said) {
      EXPECT_EQ(dialog(), nullptr) << c.typed;
      EXPECT_TRUE(sink_.entries().isEmpty()) << c.typed;
      continue;
    }
    ASSERT_EQ(sink_.entries().size(), 1) << c.typed;
    EXPECT_EQ(sink_.entries()[0].title.toStdString(), "ATTENTION");
    EXPECT_EQ(sink_.entries()[0].text.toStdString(), c.said);
    ASSERT_EQ(dialog(), box) << c.typed;  // still open for another ID, or Cancel
    for (QPushButton* button : box->findChildren<QPushButton*>())
      if (button->text().remove(QLatin1Char('&')) == QLatin1String("Cancel")) button->click();
    settle();
    EXPECT_EQ(dialog(), nullptr) << c.typed;
  }
}

}  // namespace
}  // namespace windowtest
