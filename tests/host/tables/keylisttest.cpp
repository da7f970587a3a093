// Shared key lists: a base of keys with an overlay of inserts and removes reads, at
// every index and for every key, as the plain sorted list of the same keys would,
// through inserts before, after and inside the base, removes of base and overlay
// keys, folds, and changes taken from the change log; a copy shares the base and
// changes of one holder leave the other as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "host/store/folder/internal/keylist.h"

namespace host::testing {
namespace {

// Every index and every key in [low, high] read as in the model.
void expectSameAs(const KeyList& keys, const std::set<qint64>& model, qint64 low, qint64 high) {
  const std::vector<qint64> plain(model.begin(), model.end());
  ASSERT_EQ(keys.size(), static_cast<qint64>(plain.size()));
  for (size_t index = 0; index < plain.size(); ++index) {
    ASSERT_EQ(keys.at(static_cast<qint64>(index)), plain[index]) << "at " << index;
  }
  for (qint64 key = low; key <= high; ++key) {
    const auto found = std::lower_bound(plain.begin(), plain.end(), key);
    const qint64 expected = found == plain.end() || *found != key ? -1 : static_cast<qint64>(found - plain.begin());
    ASSERT_EQ(keys.indexOf(key), expected) << "key " << key;
  }
  ASSERT_EQ(keys.toVector(), plain);
}

struct Step {
  const char* name;
  std::vector<qint64> inserts;
  std::vector<qint64> removes;
};

TEST(KeyListTest, AnOverlayReadsAsThePlainListOfTheSameKeys) {
  const std::vector<Step> steps = {
      {"before the base", {1, 2}, {}},
      {"after the base", {100, 101}, {}},
      {"inside the base, between keys", {15, 25, 35}, {}},
      {"a base key again (no change)", {10, 20}, {}},
      {"first and last base keys", {}, {10, 50}},
      {"an overlay key", {}, {25}},
      {"a removed base key back", {10}, {}},
      {"a key that is not there (no change)", {}, {7, 99}},
      {"every base key", {}, {10, 20, 30, 40}},
      {"inserts where base keys were removed", {20, 21, 41}, {}},
  };
  KeyList keys({10, 20, 30, 40, 50});
  std::set<qint64> model{10, 20, 30, 40, 50};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (qint64 key : step.inserts) {
      keys.insert(key);
      model.insert(key);
    }
    for (qint64 key : step.removes) {
      keys.remove(key);
      model.erase(key);
    }
    expectSameAs(keys, model, 0, 110);
  }
  keys.fold();
  EXPECT_EQ(keys.overlaySize(), 0u);
  expectSameAs(keys, model, 0, 110);
  keys.clear();
  expectSameAs(keys, {}, 0, 110);
}

TEST(KeyListTest, RandomChangesAndFoldsMatchASortedSet) {
  std::mt19937 random(11);
  std::vector<qint64> start;
  for (qint64 key = 0; key < 40000; key += 2) start.push_back(key);
  KeyList keys(start);
  const KeyList untouched = keys;
  std::set<qint64> model(start.begin(), start.end());
  std::uniform_int_distribution<qint64> anyKey(-50, 100050);
  // Mostly inserts, past the fold bound, so the overlay folds into a new base.
  for (size_t round = 0; round < 3 * KeyList::kFoldAt; ++round) {
    const qint64 key = anyKey(random);
    if (random() % 4 != 0) {
      keys.insert(key);
      model.insert(key);
    } else {
      keys.remove(key);
      model.erase(key);
    }
    ASSERT_LE(keys.overlaySize(), KeyList::kFoldAt);
    if (round % 4099 == 0) expectSameAs(keys, model, -60, 100060);
  }
  expectSameAs(keys, model, -60, 100060);
  EXPECT_FALSE(keys.sharesBaseWith(untouched));  // it folded
  expectSameAs(untouched, std::set<qint64>(start.begin(), start.end()), -60, 100060);
}

TEST(KeyListTest, CopiesShareTheBaseAndKeepTheirOwnChanges) {
  const KeyList original({1, 2, 3, 4});
  KeyList copy = original;
  EXPECT_TRUE(copy.sharesBaseWith(original));
  copy.insert(5);
  copy.remove(1);
  EXPECT_TRUE(copy.sharesBaseWith(original));
  expectSameAs(original, {1, 2, 3, 4}, 0, 6);
  expectSameAs(copy, {2, 3, 4, 5}, 0, 6);
  copy.fold();
  EXPECT_FALSE(copy.sharesBaseWith(original));
  expectSameAs(original, {1, 2, 3, 4}, 0, 6);
  expectSameAs(copy, {2, 3, 4, 5}, 0, 6);
}

TEST(KeyListTest, ChangesFromTheLogApplyFewAtATimeOrMergedWhole) {
  // The last change of each key decides; a large batch is merged in one pass.
  for (const size_t count : {size_t{3}, KeyList::kFoldAt + 10}) {
    SCOPED_TRACE(count);
    std::vector<qint64> start;
    for (qint64 key = 0; key < 200; ++key) start.push_back(key * 3);
    KeyList keys(start);
    keys.insert(1);  // an overlay key the batch removes
    std::set<qint64> model(start.begin(), start.end());
    model.insert(1);
    std::map<qint64, bool> changes{{1, false}, {3, false}, {4, true}, {900, true}};
    for (qint64 key = 1000; changes.size() < count; ++key) changes[key] = key % 2 == 0;
    keys.apply(changes);
    for (const auto& [key, present] : changes) {
      if (present) {
        model.insert(key);
      } else {
        model.erase(key);
      }
    }
    expectSameAs(keys, model, -1, 1000);
    ASSERT_EQ(keys.toVector(), std::vector<qint64>(model.begin(), model.end()));
    const std::vector<qint64> probe{0, 1, 3, 4, 6, 900, 1000, 1001, 5000};
    std::vector<qint64> expected;
    for (qint64 key : probe)
      if (model.count(key)) expected.push_back(key);
    EXPECT_EQ(keys.intersection(probe), expected);
  }
}

}  // namespace
}  // namespace host::testing
