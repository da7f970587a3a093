// The document's date on the record form: a date that cannot exist is refused in the
// field it is wrong in, as a letter in a number is, and nothing is written; a date
// that can exist is saved; a part not given shows blank; a record whose stored date
// cannot exist (let in before) is said while it is shown.

#include <QApplication>
#include <QTest>

#include "app/mainwindow.h"
#include "host/forms/fieldbox.h"
#include "records/catalogue.h"
#include "storedasis.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

class RecordDateTest : public FormTest {
 protected:
  QWidget* editorOf(host::Form& form, const QString& field) {
    return form.page()->findChild<host::FieldBox*>(field)->editor();
  }
  QVariantList storedDate(qint32 id) {
    for (const QVariantList& record : tableRecords(records::kMainTable))
      if (record.first().toLongLong() == id) return record.mid(2, 3);
    return {};
  }
};

// Each date typed into document 1 (stored 2/2/1991), then PageDown from the Title
// field, as a user leaves the record.
TEST_F(RecordDateTest, ADateThatCannotExistIsRefusedInItsFieldAndEscDropsIt) {
  const struct {
    const char *month, *day, *year;
    const char* refusedField;  // nullptr: the date is saved
    const char* reason;
  } cases[] = {
      {"13", "15", "1998", "DateMon", "DateMon: there is no month 13"},
      {"2", "31", "1998", "DateDay", "DateDay: 2/31/1998 is no day of the calendar"},
      {"2", "29", "1999", "DateDay", "DateDay: 2/29/1999 is no day of the calendar"},
      {"4", "31", "2001", "DateDay", "DateDay: 4/31/2001 is no day of the calendar"},
      {"0", "45", "98", "DateDay", "DateDay: there is no day 45"},
      {"0", "15", "1998", "DateDay", "DateDay: a day (15) needs a month"},
      {"", "15", "1998", "DateDay", "DateDay: a day (15) needs a month"},
      {"2", "29", "2000", nullptr, nullptr},
      {"5", "0", "1998", nullptr, nullptr},  // month and year: the first of the month
      {"0", "0", "1998", nullptr, nullptr},  // the year alone: 1 January
      {"12", "31", "1998", nullptr, nullptr},
      {"", "", "", nullptr, nullptr},  // no date at all
  };
  catalogue_.addDocuments({1, 2});
  MainWindow window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  host::Form& form = openForm();
  for (const auto& date : cases) {
    const std::string name = std::string(date.month) + "/" + date.day + "/" + date.year;
    SCOPED_TRACE(name);
    push(form, QStringLiteral("||<"));
    ASSERT_EQ(number(form, QStringLiteral("ID")), 1);
    const QVariantList before = storedDate(1);
    sink_.clear();
    ASSERT_TRUE(form.setValue(QStringLiteral("DateMon"), QString::fromLatin1(date.month)));
    ASSERT_TRUE(form.setValue(QStringLiteral("DateDay"), QString::fromLatin1(date.day)));
    ASSERT_TRUE(form.setValue(QStringLiteral("DateYear"), QString::fromLatin1(date.year)));
    QWidget* title = editorOf(form, QStringLiteral("Title"));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_PageDown);
    if (!date.refusedField) {
      EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
      EXPECT_EQ(number(form, QStringLiteral("ID")), 2);
      auto stored = [](const char* part) {
        return *part ? QVariant(QString::fromLatin1(part).toLongLong()) : QVariant();
      };
      EXPECT_EQ(storedDate(1), (QVariantList{stored(date.month), stored(date.day), stored(date.year)}));
      continue;
    }
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("ERROR: %1\nPut it right, or press Esc to drop the change.")
                                       .arg(QLatin1String(date.reason))});
    EXPECT_EQ(number(form, QStringLiteral("ID")), 1) << "the record is not left";
    EXPECT_EQ(storedDate(1), before) << "nothing is written";
    QWidget* field = editorOf(form, QLatin1String(date.refusedField));
    EXPECT_EQ(QApplication::focusWidget(), field) << "the user is put back in " << date.refusedField;
    EXPECT_EQ(form.value(QStringLiteral("DateDay")).toString(), QString::fromLatin1(date.day)) << "the typing stays";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(form.value(QStringLiteral("DateMon")).toString(), before[0].toString()) << "Esc drops the change";
    EXPECT_EQ(storedDate(1), before);
  }
}

// A record let in with a date that cannot exist: said on the status line while it is
// shown (and cleared on a record whose date can exist), shown as stored; editing
// another field of it still saves. A part not given shows blank, not 0.
TEST_F(RecordDateTest, AStoredImpossibleDateIsSaidAndAMissingPartShowsBlank) {
  catalogue_.addDocuments({1, 2, 3});
  QString error;
  ASSERT_TRUE(host::testing::storeDateAsIs(records::kMainTable, 2, 13, 15, 1998, &error)) << error.toStdString();
  ASSERT_TRUE(host::testing::storeDateAsIs(records::kMainTable, 3, 0, 0, 1993, &error)) << error.toStdString();
  host::Form& form = openForm();
  EXPECT_TRUE(statusTexts().isEmpty());
  push(form, QStringLiteral(">"));
  EXPECT_EQ(statusTexts(), QStringList{QStringLiteral("The stored date of this record cannot exist (DateMon: there "
                                                      "is no month 13); put it right and save")});
  EXPECT_EQ(form.value(QStringLiteral("DateMon")).toString(), QStringLiteral("13"));
  ASSERT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("edited")));
  sink_.clear();
  push(form, QStringLiteral(">"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(statusTexts(), QStringList{QString()}) << "the next record's date can exist";
  EXPECT_EQ(tableRecords(records::kMainTable)[1].at(5).toString(), QStringLiteral("edited"));

  ASSERT_EQ(number(form, QStringLiteral("ID")), 3);
  EXPECT_EQ(form.value(QStringLiteral("DateMon")).toString(), QString());
  EXPECT_EQ(form.value(QStringLiteral("DateDay")).toString(), QString());
  EXPECT_EQ(form.value(QStringLiteral("DateYear")).toString(), QStringLiteral("1993"));
}

}  // namespace
}  // namespace testing_records
