// The criterion texts that the item-type and text fields give the main query.

#include <gtest/gtest.h>

#include "search/criteriaquery.h"

namespace testing_search {
namespace {

// One row of a case table: the value given and the criterion expected. The name becomes part of
// the test's name, so it must be unique in its suite and hold only letters and digits.
struct TextCase {
  const char* name;
  QString value;
  QString criterion;
};

// GoogleTest finds this by argument type and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Each criterion function has a fixture class of its own, so that the two case tables stay
// separate suites although they share TextCase.
class ItemTypeCriterion : public ::testing::TestWithParam<TextCase> {};
TEST_P(ItemTypeCriterion, Is) { EXPECT_EQ(search::itemTypeCriterion(GetParam().value), GetParam().criterion); }

// A comma splits the value at its first occurrence into two contains patterns, and the second
// piece keeps its leading blank and at most 50 characters: X, a comma and 60 Ys give 50 Ys.
// Without a comma the whole value must match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemTypeCriterion,
    ::testing::Values(TextCase{"Blank", "", ""}, TextCase{"NoCommaIsTheValueItself", "PLEADINGS", "PLEADINGS"},
                      TextCase{"CommaWithoutBlank", "ARTICLE,GENERAL", "..ARTICLE.., ..GENERAL.."},
                      TextCase{"BlankAfterCommaStays", "EXPERTS, DEFENSE", "..EXPERTS.., .. DEFENSE.."},
                      // The second piece holds ", " of its own: it is searched for as it stands.
                      TextCase{"TwoCommas", "A, B, C", "..A.., ..\" B, C\".."},
                      TextCase{"AtMost50AfterTheComma", "X," + QString(60, 'Y'), "..X.., .." + QString(50, 'Y') + ".."},
                      // Alone in a cell these would read as a mark, an example or "blank".
                      TextCase{"WordCheck", "CHECK", "\"CHECK\""}, TextCase{"WordBlank", "blank", "\"blank\""},
                      TextCase{"LeadingUnderscore", "_X", "\"_X\""},
                      TextCase{"OrInsideIsLiteral", "A OR B", "\"A OR B\""}),
    [](const auto& info) { return std::string(info.param.name); });

class TextCriterion : public ::testing::TestWithParam<TextCase> {};
TEST_P(TextCriterion, Is) { EXPECT_EQ(search::textCriterion(GetParam().value), GetParam().criterion); }

// Text is searched for anywhere in the field, hence the dots on both sides. Text that would read
// as query syntax is quoted inside them, with its own quotes doubled.
INSTANTIATE_TEST_SUITE_P(Cases, TextCriterion,
                         ::testing::Values(TextCase{"Blank", "", ""}, TextCase{"Plain", "SILICONE", "..SILICONE.."},
                                           TextCase{"PlainWithBlanks", "GEL BLEED", "..GEL BLEED.."},
                                           TextCase{"Comma", "A, B", "..\"A, B\".."},
                                           TextCase{"Bar", "X|Y", "..\"X|Y\".."},
                                           TextCase{"Dots", "1..2", "..\"1..2\".."},
                                           TextCase{"Quote", "SAY \"HI\"", "..\"SAY \"\"HI\"\"\".."},
                                           TextCase{"Or", "A OR B", "..\"A OR B\".."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_search
