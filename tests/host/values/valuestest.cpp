// The host's text, number and date helpers, each checked against a table of cases.

#include <gtest/gtest.h>

#include <QFile>
#include <limits>
#include <string>

#include "host/values/casefolding.h"
#include "host/values/textfold.h"
#include "host/values/values.h"

namespace {

// text is read as UTF-8. A zero year can mark failure because QDate has no year 0; month and day
// are then not looked at.
struct DateCase {
  const char* text;
  int year;  // 0: the text names no date
  int month;
  int day;
};

class DateFromTextTest : public testing::TestWithParam<DateCase> {};

// A refused text must do two things: return false and leave the caller's date as it was. A valid
// text is compared as a whole date, so swapped month and day would show.
TEST_P(DateFromTextTest, ConvertsOrFails) {
  const DateCase& c = GetParam();
  // A valid date that no case expects. Had the output started as an invalid QDate, a helper that
  // cleared it on failure would pass unnoticed.
  const QDate before(2001, 2, 3);
  QDate date = before;
  const bool ok = host::dateFromText(QString::fromUtf8(c.text), &date);
  if (c.year == 0) {
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(date, before) << "a failed conversion leaves the date alone: " << c.text;
  } else {
    // Fatal, so that a refused conversion is not reported a second time as a wrong date.
    ASSERT_TRUE(ok) << c.text;
    EXPECT_EQ(date, QDate(c.year, c.month, c.day)) << c.text;
  }
}

// Parts are read as month, day, year: "02/05/07" is 5 February 1907. One digit also counts from
// 1900, so "1/1/1" is 1901, but "1/1/00" is refused like "1/1/0" and does not become 1900.
// "6/30/100" keeps the year 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFromTextTest,
    testing::Values(
        // Two-digit years are years of the twentieth century.
        DateCase{"1/1/93", 1993, 1, 1}, DateCase{"4/15/93", 1993, 4, 15}, DateCase{"12/31/99", 1999, 12, 31},
        DateCase{"1/1/1", 1901, 1, 1}, DateCase{"2/28/93", 1993, 2, 28}, DateCase{"02/05/07", 1907, 2, 5},
        // Three and four digits stand as written.
        DateCase{"1/1/1993", 1993, 1, 1}, DateCase{"12/31/2025", 2025, 12, 31}, DateCase{"6/30/100", 100, 6, 30},
        DateCase{"1/1/9999", 9999, 1, 1},
        // Leap years by the Gregorian rule.
        DateCase{"2/29/96", 1996, 2, 29}, DateCase{"2/29/2000", 2000, 2, 29}, DateCase{"2/29/1900", 0, 0, 0},
        DateCase{"2/29/93", 0, 0, 0}, DateCase{"2/29/2100", 0, 0, 0},
        // Blanks around the parts are tolerated.
        DateCase{" 4 / 15 / 93 ", 1993, 4, 15},
        // Texts that name no date.
        DateCase{"2/30/93", 0, 0, 0}, DateCase{"13/1/93", 0, 0, 0}, DateCase{"4/31/93", 0, 0, 0},
        DateCase{"0/1/93", 0, 0, 0}, DateCase{"1/0/93", 0, 0, 0}, DateCase{"1/1/0", 0, 0, 0},
        DateCase{"1/1/00", 0, 0, 0}, DateCase{"1/1/12345", 0, 0, 0}, DateCase{"-1/1/93", 0, 0, 0},
        DateCase{"1/-1/93", 0, 0, 0}, DateCase{"a/b/c", 0, 0, 0}, DateCase{"1/1/9x", 0, 0, 0}, DateCase{"", 0, 0, 0},
        DateCase{"1/1", 0, 0, 0}, DateCase{"1/1/93/4", 0, 0, 0}, DateCase{"1//93", 0, 0, 0},
        DateCase{"1.1.93", 0, 0, 0}, DateCase{"\xd9\xa1/1/93", 0, 0, 0}));  // an Arabic-Indic one

// Only the month and year of the date matter: 10 February 1996 gives 29. 1900 divides by 100 but
// not by 400, so its February has 28 days, while that of 2000 has 29. An invalid date gives 0.
TEST(DaysInMonthTest, FollowsTheGregorianCalendar) {
  struct {
    QDate date;
    int days;
  } cases[] = {
      {QDate(1993, 2, 1), 28},
      {QDate(1996, 2, 10), 29},
      {QDate(1900, 2, 1), 28},
      {QDate(2000, 2, 1), 29},
      {QDate(1993, 4, 15), 30},
      {QDate(1993, 12, 1), 31},
      {QDate(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::daysInMonth(c.date), c.days) << c.date.toString(Qt::ISODate).toStdString();
}

// Numbers lose their fraction towards zero, 12.7 to 12 and -12.7 to -12, yet the text "12.0" is
// refused: a text must be a whole number, with blanks around it allowed. "093" is read as decimal.
// The limits of qint32 pass and 2147483648, one above, fails. Each failure returns 0, so only ok
// tells it from a real zero.
TEST(LongIntValueTest, ReadsNumbersAndWholeNumberTexts) {
  struct {
    QVariant value;
    bool ok;
    qint32 result;
  } cases[] = {
      {QVariant(42), true, 42},
      {QVariant(QStringLiteral(" 12 ")), true, 12},
      {QVariant(QStringLiteral("-7")), true, -7},
      {QVariant(QStringLiteral("093")), true, 93},
      {QVariant(QStringLiteral("2147483647")), true, std::numeric_limits<qint32>::max()},
      {QVariant(QStringLiteral("-2147483648")), true, std::numeric_limits<qint32>::min()},
      {QVariant(12.7), true, 12},
      {QVariant(-12.7), true, -12},
      {QVariant(true), true, 1},
      {QVariant(QStringLiteral("2147483648")), false, 0},
      {QVariant::fromValue<qint64>(qint64(1) << 40), false, 0},
      {QVariant(1e12), false, 0},
      {QVariant(QStringLiteral("")), false, 0},
      {QVariant(), false, 0},
      {QVariant(QStringLiteral("abc")), false, 0},
      {QVariant(QStringLiteral("12a")), false, 0},
      {QVariant(QStringLiteral("12.0")), false, 0},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of what is expected, so a helper that does not write ok fails in both
    // directions.
    bool ok = !c.ok;
    EXPECT_EQ(host::longIntValue(c.value, &ok), c.result) << c.value.toString().toStdString();
    EXPECT_EQ(ok, c.ok) << c.value.toString().toStdString();
  }
  EXPECT_EQ(host::longIntValue(QVariant(5)), 5) << "ok may be left out";
}

TEST(TextHelpersTest, NumberTextLengthAndFill) {
  EXPECT_EQ(host::numberText(0), QStringLiteral("0"));
  EXPECT_EQ(host::numberText(-7), QStringLiteral("-7"));
  // This is 2 to the 32nd power, which a 32-bit parameter would cut down to 0.
  EXPECT_EQ(host::numberText(4294967296LL), QStringLiteral("4294967296"));
  EXPECT_EQ(host::textLength(QString()), 0);
  EXPECT_EQ(host::textLength(QStringLiteral("SJÖGREN")), 7);
  // The literal is split before B because a hex escape takes in every hex digit that follows, and
  // B is one. The text is four UTF-16 units but three characters.
  EXPECT_EQ(host::textLength(QString::fromUtf8("A\xF0\x9F\x98\x80"
                                               "B")),
            3)
      << "an emoji is one character";
  // A count of zero or less gives an empty text. A null and an empty QString compare equal, so
  // these lines do not tell which of the two comes back.
  EXPECT_EQ(host::fillText(QLatin1Char('0'), 2), QStringLiteral("00"));
  EXPECT_EQ(host::fillText(QLatin1Char('0'), 0), QString());
  EXPECT_EQ(host::fillText(QLatin1Char('0'), -1), QString());
}

// The result is the place of the first match, with 0 left free to mean that there is none. The
// seven letters of EXPERTS put the comma at 8.
TEST(TextHelpersTest, PositionCountsFromOne) {
  EXPECT_EQ(host::textPosition(QStringLiteral("EXPERTS, DEFENSE"), QStringLiteral(",")), 8);
  EXPECT_EQ(host::textPosition(QStringLiteral("ARTICLE,GENERAL"), QStringLiteral(",")), 8);
  EXPECT_EQ(host::textPosition(QStringLiteral(",X"), QStringLiteral(",")), 1);
  EXPECT_EQ(host::textPosition(QStringLiteral("PLEADINGS"), QStringLiteral(",")), 0);
  EXPECT_EQ(host::textPosition(QStringLiteral("ABAB"), QStringLiteral("AB")), 1);
  // An empty search text counts as not found. QString::indexOf would find it at index 0, which
  // counted from one would be 1.
  EXPECT_EQ(host::textPosition(QStringLiteral("ABC"), QString()), 0);
  // The two emoji take four UTF-16 units, so counting units would give 5.
  EXPECT_EQ(host::textPosition(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80,X"), QStringLiteral(",")), 3);
}

// The asked range is cut to the part that lies inside the text; the start is not moved up to 1
// first. Start 0 with length 2 covers places 0 and 1, and only place 1 exists, hence "A" and not
// "AB". Start -5 with length 3 ends before the text begins.
TEST(TextHelpersTest, SubTextKeepsToTheText) {
  const QString text = QStringLiteral("ABCDEF");
  struct {
    int start;
    int length;
    const char* expected;
  } cases[] = {
      {1, 3, "ABC"}, {2, 3, "BCD"}, {5, 10, "EF"}, {6, 1, "F"}, {7, 1, ""},
      {1, 0, ""},    {3, -1, ""},   {0, 2, "A"},   {-5, 3, ""}, {1, 1000, "ABCDEF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::subText(text, c.start, c.length), QString::fromLatin1(c.expected)) << c.start << "," << c.length;
  }
  // The item-type criterion's split: what follows the first comma, at most 50 characters.
  EXPECT_EQ(host::subText(QStringLiteral("EXPERTS, DEFENSE"), 9, 50), QStringLiteral(" DEFENSE"));
  // Positions count characters; no part holds half of an emoji.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // Character 2 is the second emoji, although it begins at the third UTF-16 unit.
  EXPECT_EQ(host::subText(emoji + emoji + QStringLiteral("AB"), 2, 2), emoji + QStringLiteral("A"));
  // Start 3 skips "X,", and the limit of 50 then counts whole emoji, 100 UTF-16 units in all.
  EXPECT_EQ(host::subText(QStringLiteral("X,") + emoji.repeated(60), 3, 50), emoji.repeated(50));
}

// Two dots stand for any run of characters, the empty run included: "SMITH.." matches "SMITH" and
// ".." matches an empty text. Where a pattern has no dots at an end, the text must begin or end
// there, so "SMITH.." does not match "JOHN SMITH".
TEST(TextHelpersTest, PatternsAndSameTextIgnoreCaseForAllOfUnicode) {
  struct {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"JOHN SMITH", "..SMITH..", true},     {"SMITHSON", "..smith..", true}, {"SMITH", "SMITH", true},
      {"MITH", "..SMITH..", false},          {"SMITH", "SMITH..", true},      {"JOHN SMITH", "SMITH..", false},
      {"École Dentaire", "..ÉCOLE..", true}, {"ΣΟΦΙΑ", "..σοφια..", true},    {"", "..", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::matchPattern(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches)
        << c.text << " ~ " << c.pattern;
  }
  EXPECT_TRUE(
      host::sameText(QStringLiteral("Primary Sjögren's Syndrome"), QStringLiteral("PRIMARY SJÖGREN'S SYNDROME")));
  EXPECT_TRUE(host::sameText(QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("σοφια")));
  EXPECT_FALSE(host::sameText(QStringLiteral("SMITH"), QStringLiteral("SMITHSON")));
}

// "É" precomposed and as E + a combining accent are one text to every comparison;
// "containsText" reads its value as it stands, dots included.
TEST(TextHelpersTest, ComparisonsNormalizeAndContainsIsLiteral) {
  // composed starts with the single code point U+00C9, decomposed with E and U+0301. They differ
  // in length and units, so a plain comparison would call them different.
  const QString composed = QString::fromUtf8("\xC3\x89TUDE");
  const QString decomposed = QString::fromUtf8("E\xCC\x81TUDE");
  EXPECT_TRUE(host::sameText(composed, decomposed));
  EXPECT_TRUE(host::sameText(decomposed.toLower(), composed));
  // Normalizing does not drop accents: a plain E stays different from an accented one.
  EXPECT_FALSE(host::sameText(QStringLiteral("ETUDE"), composed));
  EXPECT_TRUE(host::matchPattern(QStringLiteral("UNE ") + composed, QStringLiteral("..") + decomposed));
  EXPECT_TRUE(host::matchPattern(decomposed + QStringLiteral(" CLINIQUE"), composed + QStringLiteral("..")));
  // As patterns, "DR.." and "A..B" would match "DR. WATSON" and "ABBOTT LAB"; read literally they
  // need two dots in a row and fail. The last case needs full case folding, which turns the sharp
  // s into "ss"; lower-casing alone would leave it as it is.
  struct {
    const char* text;
    const char* value;
    bool contains;
  } cases[] = {
      {"DR. WATSON", "DR.", true},       {"DR. WATSON", "DR..", false}, {"DR..SEUSS", "DR..", true},
      {"J. SMITH", "J.", true},          {"ABBOTT LAB", "A..B", false}, {"A..B LTD", "a..b", true},
      {"SMITHSON", "smith", true},       {"SMYTHE", "SMITH", false},    {"E\xCC\x81TUDE", "\xC3\xA9tu", true},
      {"STRASSE", "stra\xC3\x9F", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::containsText(QString::fromUtf8(c.text), QString::fromUtf8(c.value)), c.contains)
        << c.text << " holds " << c.value;
  }
}

// Every mapping of status C and F in Unicode's CaseFolding.txt is the table's, and
// foldText folds by it: the character, its folding and (for a capital) the small
// letter all fold to the folding in NFC, and what foldText gives folds to itself.
// "ẞ" is the one that upper-then-lower casing missed: it must fold as "ß" and "SS".
TEST(CaseFoldingTest, EveryMappingOfTheFileIsTheTablesAndFoldTextFoldsByIt) {
  const QString path = QStringLiteral("/usr/share/unicode/CaseFolding.txt");  // Debian's unicode-data
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString() << ": scripts/install-deps installs it";
  const QList<QByteArray> lines = file.readAll().split('\n');
  EXPECT_EQ(QString::fromLatin1(lines.first()).remove(QLatin1Char('#')).trimmed(), host::caseFoldingSource())
      << "the table was made from another version: run scripts/generate-case-folding";
  int mappings = 0;
  QStringList wrong;
  for (const QByteArray& line : lines) {
    const QList<QByteArray> fields = line.left(line.indexOf('#')).split(';');
    if (fields.size() < 3 || (fields[1].trimmed() != "C" && fields[1].trimmed() != "F")) continue;
    ++mappings;
    const char32_t code = fields[0].trimmed().toUInt(nullptr, 16);
    std::u32string folded;
    for (const QByteArray& point : fields[2].trimmed().split(' ')) folded += char32_t(point.toUInt(nullptr, 16));
    const host::CaseFolding* entry = host::caseFoldingOf(code);
    const bool inTable = entry && std::u32string(entry->folded, size_t(entry->length())) == folded;
    const QString character = QString::fromUcs4(&code, 1);
    const QString expected =
        QString::fromUcs4(folded.data(), qsizetype(folded.size())).normalized(QString::NormalizationForm_C);
    const QString small = character.toLower();
    if (!inTable || host::foldText(character) != expected || host::foldText(expected) != expected ||
        host::foldText(small) != expected) {
      wrong << QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    }
  }
  EXPECT_EQ(mappings, int(host::caseFoldings().size())) << "the table holds mappings the file does not";
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " mappings fold otherwise: " << wrong.join(' ').toStdString();
  for (const char* text : {"\xE1\xBA\x9E", "\xC3\x9F", "SS", "ss", "\xC5\xBF\xC5\xBF"})  // ẞ ß SS ss ſſ
    EXPECT_TRUE(host::sameText(QString::fromUtf8(text), QStringLiteral("ss"))) << text;
  EXPECT_TRUE(host::containsText(QString::fromUtf8("GRO\xE1\xBA\x9E"), QString::fromUtf8("gro\xC3\x9F")));
  EXPECT_TRUE(host::matchPattern(QString::fromUtf8("STRA\xE1\xBA\x9E"
                                                   "E 5"),
                                 QStringLiteral("..strasse..")));
}

}  // namespace
