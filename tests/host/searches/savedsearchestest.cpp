// Saved searches on real tables, for two users of one catalogue: each sees the
// team's and their own, never the other's own; a name taken is refused until
// replace is asked; rename and remove touch the one named in the one place.

#include <gtest/gtest.h>

#include "host/searches/savedsearches.h"
#include "tests/host/tables/tablestestsupport.h"

namespace host::testing {
namespace {

SavedSearch search(const QString& name, bool team, const QString& text, SearchKind kind = SearchKind::Criteria) {
  SavedSearch s;
  s.name = name;
  s.team = team;
  s.kind = kind;
  s.text = text;
  return s;
}

// name (mine|team): text, for each search a user sees, in the list's order.
QStringList seen(SavedSearches& searches) {
  QList<SavedSearch> list;
  EXPECT_TRUE(searches.list(&list)) << searches.lastError().message().toStdString();
  QStringList lines;
  for (const SavedSearch& s : list)
    lines << QStringLiteral("%1 (%2): %3").arg(s.name, s.team ? "team" : "mine", s.text);
  return lines;
}

class SavedSearchesTest : public TablesTest {
 protected:
  SavedSearches ann_{QStringLiteral("ann")};
  SavedSearches bob_{QStringLiteral("bob")};
};

TEST_F(SavedSearchesTest, EachUserSeesTheTeamsAndTheirOwn) {
  EXPECT_EQ(seen(ann_), QStringList());  // none yet, and no failure
  ASSERT_TRUE(ann_.save(search("Motions", false, "DocumentTitle=\"MOTION\""), false))
      << ann_.lastError().message().toStdString();
  ASSERT_TRUE(ann_.save(search("Implants", true, "silicone w/5 implant", SearchKind::Anywhere), false));
  ASSERT_TRUE(bob_.save(search("motions", false, "Summary=\"MOTION\""), false))
      << bob_.lastError().message().toStdString();

  EXPECT_EQ(seen(ann_),
            (QStringList{"Implants (team): silicone w/5 implant", "Motions (mine): DocumentTitle=\"MOTION\""}));
  EXPECT_EQ(seen(bob_), (QStringList{"Implants (team): silicone w/5 implant", "motions (mine): Summary=\"MOTION\""}));

  SavedSearch found;
  ASSERT_TRUE(bob_.find("IMPLANTS", true, &found));
  EXPECT_EQ(found.kind, SearchKind::Anywhere);
  EXPECT_EQ(found.savedBy, "ann");
  EXPECT_FALSE(bob_.find("Motions", true, &found));  // ann's own is not the team's
  EXPECT_EQ(bob_.lastError().code(), StatusCode::NotFound);
}

TEST_F(SavedSearchesTest, ANameTakenIsRefusedUntilReplaceIsAsked) {
  ASSERT_TRUE(ann_.save(search("Motions", true, "DocumentTitle=\"MOTION\""), false));
  bool taken = false;
  ASSERT_TRUE(bob_.isTaken("MOTIONS", true, &taken));
  EXPECT_TRUE(taken);
  ASSERT_TRUE(bob_.isTaken("Motions", false, &taken));
  EXPECT_FALSE(taken);

  EXPECT_FALSE(bob_.save(search("motions", true, "Summary=\"MOTION\""), false));
  EXPECT_EQ(bob_.lastError().code(), StatusCode::KeyViolation);
  EXPECT_EQ(bob_.lastError().message(), "The team has a saved search named \"motions\"");
  EXPECT_EQ(seen(ann_), (QStringList{"Motions (team): DocumentTitle=\"MOTION\""}));

  ASSERT_TRUE(bob_.save(search("motions", true, "Summary=\"MOTION\""), true));
  EXPECT_EQ(seen(ann_), (QStringList{"motions (team): Summary=\"MOTION\""}));
  SavedSearch found;
  ASSERT_TRUE(ann_.find("Motions", true, &found));
  EXPECT_EQ(found.savedBy, "bob");

  EXPECT_FALSE(ann_.save(search("  ", false, "x"), false));
  EXPECT_EQ(ann_.lastError().code(), StatusCode::InvalidValue);
  EXPECT_FALSE(ann_.save(search(QString(81, QLatin1Char('n')), false, "x"), false));
  EXPECT_EQ(ann_.lastError().message(), "The name has 81 characters, at most 80 fit");
}

TEST_F(SavedSearchesTest, RenameAndRemoveTouchOnlyTheOneNamedInItsPlace) {
  ASSERT_TRUE(ann_.save(search("Motions", false, "A=\"1\""), false));
  ASSERT_TRUE(ann_.save(search("Motions", true, "A=\"2\""), false));
  ASSERT_TRUE(ann_.save(search("Depositions", false, "A=\"3\""), false));
  ASSERT_TRUE(bob_.save(search("Motions", false, "A=\"4\""), false));

  EXPECT_FALSE(ann_.rename("Motions", false, "depositions"));
  EXPECT_EQ(ann_.lastError().code(), StatusCode::KeyViolation);
  ASSERT_TRUE(ann_.rename("Motions", false, "Old motions")) << ann_.lastError().message().toStdString();
  ASSERT_TRUE(ann_.rename("Depositions", false, "DEPOSITIONS"));  // another case of the same name
  EXPECT_EQ(seen(ann_),
            (QStringList{"DEPOSITIONS (mine): A=\"3\"", "Motions (team): A=\"2\"", "Old motions (mine): A=\"1\""}));

  ASSERT_TRUE(ann_.remove("motions", true));
  EXPECT_FALSE(ann_.remove("Motions", true));
  EXPECT_EQ(ann_.lastError().message(), "There is no saved search named \"Motions\"");
  EXPECT_EQ(seen(ann_), (QStringList{"DEPOSITIONS (mine): A=\"3\"", "Old motions (mine): A=\"1\""}));
  EXPECT_EQ(seen(bob_), (QStringList{"Motions (mine): A=\"4\""}));
}

TEST_F(SavedSearchesTest, ATableThatIsNotOneOfSavedSearchesIsAFailureNotAnEmptyList) {
  makeTable(kSavedSearchTable, peopleStructure(KeyKind::Index), {{1, "Motions", 2}});
  QList<SavedSearch> list;
  EXPECT_FALSE(ann_.list(&list));
  EXPECT_EQ(ann_.lastError().message(), "SEARCHES.DB is not a table of searches: it has no field Owner");
  EXPECT_FALSE(ann_.save(search("Motions", false, "A=\"1\""), true));
  EXPECT_EQ(ann_.lastError().message(), "SEARCHES.DB is not a table of searches: it has no field Owner");
  EXPECT_EQ(readAll(kSavedSearchTable).size(), 1);
}

}  // namespace
}  // namespace host::testing
