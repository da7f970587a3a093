// Whether a query word stands for an index word: exact, an ending, a pattern.

#include <gtest/gtest.h>

#include "host/fulltext/wordmatch.h"

namespace {

using host::fulltext::Word;

struct MatchCase {
  const char* word;
  Word::Kind kind;
  const char* token;
  bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.word << " / " << c.token; }

class WordMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(WordMatchTest, MatchesAsTheEnginesMust) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(host::fulltext::wordMatches({QString::fromUtf8(c.word), c.kind}, QString::fromUtf8(c.token)), c.matches)
      << c.word << " against " << c.token;
}

constexpr Word::Kind kExact = Word::Kind::Exact;
constexpr Word::Kind kPrefix = Word::Kind::Prefix;
constexpr Word::Kind kPattern = Word::Kind::Pattern;

INSTANTIATE_TEST_SUITE_P(
    Cases, WordMatchTest,
    testing::Values(MatchCase{"implant", kExact, "implant", true}, MatchCase{"implant", kExact, "implants", false},
                    MatchCase{"implants", kExact, "implant", false}, MatchCase{"implant", kPrefix, "implant", true},
                    MatchCase{"implant", kPrefix, "implants", true}, MatchCase{"implant", kPrefix, "implan", false},
                    MatchCase{"implant", kPrefix, "breastimplant", false}, MatchCase{"wom?n", kPattern, "woman", true},
                    MatchCase{"wom?n", kPattern, "women", true}, MatchCase{"wom?n", kPattern, "womn", false},
                    MatchCase{"wom?n", kPattern, "wooman", false}, MatchCase{"*cone", kPattern, "silicone", true},
                    MatchCase{"*cone", kPattern, "cone", true}, MatchCase{"*cone", kPattern, "cones", false},
                    MatchCase{"im*nt", kPattern, "implant", true}, MatchCase{"im*nt", kPattern, "imnt", true},
                    MatchCase{"im*nt", kPattern, "implants", false},
                    // A run that must be tried further along: the first "an" is not the one.
                    MatchCase{"*an*ant", kPattern, "bananant", true}, MatchCase{"a*b*c", kPattern, "abxbxc", true},
                    MatchCase{"a*b*c", kPattern, "acb", false}, MatchCase{"wom?n*", kPattern, "womenfolk", true},
                    // '?' is one character, also outside the BMP.
                    MatchCase{"a?b", kPattern, "a\U0001F600b", true},
                    MatchCase{"a??b", kPattern, "a\U0001F600b", false},
                    MatchCase{"??", kPattern, "\u4E2D\u6587", true}));

}  // namespace
