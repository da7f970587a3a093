// Text comparison on the server gives what the folder store gives: the server's
// quennet_fold, quennet_match and quennet_contains against the folder store's
// foldText, matchPattern and containsText, on the folder store's own cases and on
// every assigned character of Unicode.

#include <QStringView>

#include "host/store/server/serverstore.h"
#include "host/values/textfold.h"
#include "host/values/values.h"
#include "servertestsupport.h"

namespace host::server::testing {
namespace {

class ServerFoldingTest : public ServerTest {
 protected:
  // One function of the catalogue on one text, or on a text and a pattern or part.
  Result call(const QString& function, const QVariant& text) {
    return checked(first_.query(QStringLiteral("SELECT %1($1::text)").arg(named(function)), {text}));
  }
  Result call(const QString& function, const QVariant& text, const QVariant& other) {
    return checked(first_.query(QStringLiteral("SELECT %1($1, $2)").arg(named(function)), {text, other}));
  }

 private:
  QString named(const QString& function) const {
    return first_.quoteIdentifier(catalogue_) + QLatin1Char('.') + function;
  }
  static Result checked(Result result) {
    EXPECT_TRUE(result.isOk()) << result.status().message().toStdString();
    return result;
  }
};

struct TextCase {
  const char* text;
  const char* other;  // the pattern, or the part looked for
  bool expected;
};

const QString kComposedEtude = QString::fromUtf8("\xC3\x89TUDE");
const QString kDecomposedEtude = QString::fromUtf8("E\xCC\x81TUDE");

TEST_F(ServerFoldingTest, PatternsMatchAsInTheFolderStore) {
  const TextCase cases[] = {
      {"JOHN SMITH", "..SMITH..", true},
      {"SMITHSON", "..smith..", true},
      {"SMITH", "SMITH", true},
      {"MITH", "..SMITH..", false},
      {"SMITH", "SMITH..", true},
      {"JOHN SMITH", "SMITH..", false},
      {"École Dentaire", "..ÉCOLE..", true},
      {"ΣΟΦΙΑ", "..σοφια..", true},
      {"", "..", true},
      {"STRAßE 5", "..STRASSE..", true},
      {"étude clinique", "..E\xCC\x81TUDE..", true},
      {"UNE \xC3\x89TUDE", "..E\xCC\x81TUDE", true},
      {"E\xCC\x81TUDE CLINIQUE", "\xC3\x89TUDE..", true},
      {"ΟΔΥΣΣΕΥΣ", "..σσευσ", true},  // a final capital sigma folds as any other
      {"ﬁle", "FILE", true},
      // Characters that LIKE would read as wildcards are plain here.
      {"1000", "100%", false},
      {"100%", "100%", true},
      {"AXB", "A_B", false},
      {"A_B", "a_b", true},
      {"C:\\DIR\\FILE", "c:\\dir..", true},
      {"a.b", "a...b", true},
      {"ab", "a...b", false},
      {"ABCABC", "..BC..A..", true},
      {"ABC", "..ABC..ABC..", false},
  };
  for (const TextCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const QString pattern = QString::fromUtf8(c.other);
    EXPECT_EQ(matchPattern(text, pattern), c.expected) << "folder store: " << c.text << " ~ " << c.other;
    const Result result = call(QStringLiteral("quennet_match"), text, pattern);
    EXPECT_EQ(result.boolean(0, 0), c.expected) << "server: " << c.text << " ~ " << c.other;
  }
  EXPECT_FALSE(call(QStringLiteral("quennet_match"), QVariant(), QStringLiteral("..")).boolean(0, 0)) << "null";
}

TEST_F(ServerFoldingTest, ContainsReadsDotsAsDotsAsInTheFolderStore) {
  const TextCase cases[] = {
      {"DR. WATSON", "DR.", true},       {"DR. WATSON", "DR..", false}, {"DR..SEUSS", "DR..", true},
      {"J. SMITH", "J.", true},          {"ABBOTT LAB", "A..B", false}, {"A..B LTD", "a..b", true},
      {"SMITHSON", "smith", true},       {"SMYTHE", "SMITH", false},    {"E\xCC\x81TUDE", "\xC3\xA9tu", true},
      {"STRASSE", "stra\xC3\x9F", true}, {"100% COTTON", "0% c", true}, {"ANY", "", true},
  };
  for (const TextCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const QString part = QString::fromUtf8(c.other);
    EXPECT_EQ(containsText(text, part), c.expected) << "folder store: " << c.text << " holds " << c.other;
    EXPECT_EQ(call(QStringLiteral("quennet_contains"), text, part).boolean(0, 0), c.expected)
        << "server: " << c.text << " holds " << c.other;
  }
  EXPECT_FALSE(call(QStringLiteral("quennet_contains"), QVariant(), QString()).boolean(0, 0)) << "null";
}

TEST_F(ServerFoldingTest, WordsFoldAsInTheFolderStore) {
  const char* words[] = {
      "STRASSE",
      "straße",
      "Primary Sjögren's Syndrome",
      "ΣΑΣ",
      "ΟΔΥΣΣΕΥΣ",
      "ﬃ",
      "İstanbul",
      "ǅemal",
      "E\xCC\x81TUDE",
      "\xC3\x89TUDE",
      "ŉ",
      "ΐ",
      "Ǆ",
      "A\xCC\x8A",
      "\xF0\x90\x90\x80",
      "MIXED Case 42",
  };
  for (const char* word : words) {
    const QString text = QString::fromUtf8(word);
    EXPECT_EQ(call(QStringLiteral("quennet_fold"), text).text(0, 0), foldText(text)) << word;
  }
  EXPECT_TRUE(call(QStringLiteral("quennet_fold"), QVariant()).isNull(0, 0)) << "null stays null";
  EXPECT_EQ(foldText(kComposedEtude), foldText(kDecomposedEtude));
}

// Every assigned character, alone, folds to what the folder store makes of it:
// no letter of any script is compared otherwise on the server.
TEST_F(ServerFoldingTest, EveryCharacterFoldsAsInTheFolderStore) {
  QList<char32_t> characters;
  for (char32_t c = 2; c <= 0x10FFFF; ++c) {  // U+0001 separates them below
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse) continue;
    characters.append(c);
  }
  // One statement for them all: the characters joined by a separator that folds
  // to itself, split again on the server.
  QString joined;
  for (char32_t c : characters) joined += QString::fromUcs4(&c, 1) + QChar(0x01);
  joined.chop(1);
  const Result folded = first_.query(
      QStringLiteral("SELECT %1.quennet_fold(c) FROM pg_catalog.unnest(pg_catalog.string_to_array($1, U&'\\0001')) "
                     "WITH ORDINALITY AS t(c, n) ORDER BY n")
          .arg(first_.quoteIdentifier(catalogue_)),
      {joined});
  ASSERT_TRUE(folded.isOk()) << folded.status().message().toStdString();
  ASSERT_EQ(folded.rowCount(), characters.size());
  QStringList differences;
  for (int i = 0; i < characters.size(); ++i) {
    const QString character = QString::fromUcs4(&characters[i], 1);
    if (folded.text(i, 0) != foldText(character))
      differences << QStringLiteral("U+%1").arg(uint(characters[i]), 4, 16, QLatin1Char('0')).toUpper();
  }
  EXPECT_TRUE(differences.isEmpty()) << differences.size() << " of " << characters.size()
                                     << " characters fold otherwise: "
                                     << differences.mid(0, 40).join(QLatin1Char(' ')).toStdString();
}

// A catalogue made by an earlier version folded by upper- then lower-casing, which
// leaves "ẞ" as "ß"; the first store that opens it remakes its functions by the table.
TEST_F(ServerFoldingTest, ACatalogueOfAnEarlierFoldingFoldsByTheTableOnceOpened) {
  ASSERT_TRUE(
      first_.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.quennet_fold_unicode(value text) RETURNS text "
                                 "LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN pg_catalog.normalize(pg_catalog.lower("
                                 "pg_catalog.upper(value COLLATE pg_catalog.\"und-x-icu\")), 'NFC');"
                                 "COMMENT ON FUNCTION %1.quennet_fold_unicode(text) IS NULL;")
                      .arg(first_.quoteIdentifier(catalogue_))))
      << first_.lastError().message().toStdString();
  const QString street = QString::fromUtf8(
      "STRA\xE1\xBA\x9E"
      "E");  // STRAẞE
  EXPECT_EQ(call(QStringLiteral("quennet_fold"), street).text(0, 0), QString::fromUtf8("stra\xC3\x9F"
                                                                                       "e"));
  ServerStore store;
  Status why;
  ASSERT_TRUE(store.open(firstTarget(), catalogue_, QString(), &why)) << why.message().toStdString();
  EXPECT_EQ(call(QStringLiteral("quennet_fold"), street).text(0, 0), QStringLiteral("strasse"));
  EXPECT_EQ(call(QStringLiteral("quennet_fold"), street).text(0, 0), foldText(street));
}

}  // namespace
}  // namespace host::server::testing
