/*
 * Keeps a set of keys in ascending order as an unchanging base vector plus two sorted overlays:
 * keys added to it and base keys removed from it. An added key is never in the base and a removed
 * one always is; counting and lookup by index or key rely on this, combining the three by binary
 * search. Single edits touch only the overlays, and once these outgrow kFoldAt everything is
 * merged into a new base.
 */
#include "host/store/folder/internal/keylist.h"

#include <algorithm>
#include <iterator>

namespace host {

namespace {

const std::vector<qint64>& noKeys() {
  static const std::vector<qint64> none;
  return none;
}

qint64 below(const std::vector<qint64>& keys, qint64 key) {
  return static_cast<qint64>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
}

bool holds(const std::vector<qint64>& keys, qint64 key) { return std::binary_search(keys.begin(), keys.end(), key); }

}  // namespace

// keys must already ascend without duplicates, since lookups search them by halves and nothing
// here sorts them. An empty vector leaves base_ null, which base() reads as no keys.
KeyList::KeyList(std::vector<qint64> keys) {
  if (!keys.empty()) base_ = std::make_shared<const std::vector<qint64>>(std::move(keys));
}

const std::vector<qint64>& KeyList::base() const { return base_ ? *base_ : noKeys(); }

qint64 KeyList::baseBelow(qint64 key) const { return below(base(), key); }

bool KeyList::inBase(qint64 key) const { return holds(base(), key); }

qint64 KeyList::size() const {
  return static_cast<qint64>(base().size() + added_.size()) - static_cast<qint64>(removed_.size());
}

// index must lie in 0 to size() - 1. Example: base 10, 20, 30, 40 with 20 removed and 25 added
// reads 10, 25, 30, 40. For index 2, the added 25 has rank 0 + 2 - 1 = 1, so low ends at 1 and k
// is 1; the removed 20 measures 1 - 0 = 1, so removedLow is 1 and keys[2] gives 30.
qint64 KeyList::at(qint64 index) const {
  const std::vector<qint64>& keys = base();
  if (added_.empty() && removed_.empty()) return keys[static_cast<size_t>(index)];
  // The first added key whose index is index or more: an added key's index is the
  // added keys before it plus the base keys below it that are still there.
  const auto rankOfAdded = [&](size_t j) {
    const qint64 key = added_[j];
    return static_cast<qint64>(j) + baseBelow(key) - below(removed_, key);
  };
  size_t low = 0;
  size_t high = added_.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (rankOfAdded(middle) < index) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < added_.size() && rankOfAdded(low) == index) return added_[low];
  // Otherwise a base key with `low` added keys before it: the k-th base key still
  // there. The removed keys before it are those whose base index minus their own
  // index is k or less (a non-decreasing measure).
  const qint64 k = index - static_cast<qint64>(low);
  size_t removedLow = 0;
  size_t removedHigh = removed_.size();
  while (removedLow < removedHigh) {
    const size_t middle = (removedLow + removedHigh) / 2;
    if (baseBelow(removed_[middle]) - static_cast<qint64>(middle) <= k) {
      removedLow = middle + 1;
    } else {
      removedHigh = middle;
    }
  }
  return keys[static_cast<size_t>(k) + removedLow];
}

// The inverse of at(), or -1 for a key not in the list. A base key moves down by the removed keys
// below it and up by the added ones.
qint64 KeyList::indexOf(qint64 key) const {
  const auto added = std::lower_bound(added_.begin(), added_.end(), key);
  if (added != added_.end() && *added == key) {
    return static_cast<qint64>(added - added_.begin()) + baseBelow(key) - below(removed_, key);
  }
  const std::vector<qint64>& keys = base();
  const auto found = std::lower_bound(keys.begin(), keys.end(), key);
  if (found == keys.end() || *found != key || holds(removed_, key)) return -1;
  return static_cast<qint64>(found - keys.begin()) - below(removed_, key) + static_cast<qint64>(added - added_.begin());
}

// A removed base key comes back by losing its entry in removed_; putting it in added_ instead
// would count it twice. A key already present changes nothing.
void KeyList::insert(qint64 key) {
  const auto removed = std::lower_bound(removed_.begin(), removed_.end(), key);
  if (removed != removed_.end() && *removed == key) {
    removed_.erase(removed);
    return;
  }
  if (inBase(key)) return;
  const auto added = std::lower_bound(added_.begin(), added_.end(), key);
  if (added != added_.end() && *added == key) return;
  added_.insert(added, key);
  foldIfLarge();
}

// An added key is not in the base, so erasing it from added_ is enough; a base key can only be
// marked, as the base is never edited.
void KeyList::remove(qint64 key) {
  const auto added = std::lower_bound(added_.begin(), added_.end(), key);
  if (added != added_.end() && *added == key) {
    added_.erase(added);
    return;
  }
  if (!inBase(key)) return;
  const auto removed = std::lower_bound(removed_.begin(), removed_.end(), key);
  if (removed != removed_.end() && *removed == key) return;
  removed_.insert(removed, key);
  foldIfLarge();
}

void KeyList::clear() {
  base_.reset();
  added_.clear();
  removed_.clear();
}

// true makes a key present, false absent: 1, 3 with 2 true and 3 false becomes 1, 2.
void KeyList::apply(const std::map<qint64, bool>& changes) {
  if (changes.size() <= kFoldAt) {
    for (const auto& [key, present] : changes) present ? insert(key) : remove(key);
    return;
  }
  // Many changes: one merge of the whole list with them.
  const std::vector<qint64> keys = toVector();
  std::vector<qint64> merged;
  merged.reserve(keys.size() + changes.size());
  auto change = changes.begin();
  for (qint64 key : keys) {
    // Changed keys below this one are not in the list, so a false among them has nothing to
    // remove.
    for (; change != changes.end() && change->first < key; ++change) {
      if (change->second) merged.push_back(change->first);
    }
    if (change != changes.end() && change->first == key) {
      if (change->second) merged.push_back(key);
      ++change;
      continue;
    }
    merged.push_back(key);
  }
  for (; change != changes.end(); ++change) {
    if (change->second) merged.push_back(change->first);
  }
  *this = KeyList(std::move(merged));
}

std::vector<qint64> KeyList::intersection(const std::vector<qint64>& sortedKeys) const {
  std::vector<qint64> found;
  found.reserve(std::min<size_t>(sortedKeys.size(), static_cast<size_t>(size())));
  if (overlaySize() == 0) {
    std::set_intersection(base().begin(), base().end(), sortedKeys.begin(), sortedKeys.end(),
                          std::back_inserter(found));
    return found;
  }
  for (qint64 key : sortedKeys) {
    if (contains(key)) found.push_back(key);
  }
  return found;
}

std::vector<qint64> KeyList::toVector() const {
  const std::vector<qint64>& keys = base();
  if (overlaySize() == 0) return keys;
  std::vector<qint64> merged;
  merged.reserve(static_cast<size_t>(size()));
  auto added = added_.begin();
  auto removed = removed_.begin();
  for (qint64 key : keys) {
    for (; added != added_.end() && *added < key; ++added) merged.push_back(*added);
    // Each removed key occurs in the base and both ascend, so one iterator keeps step with the
    // loop.
    if (removed != removed_.end() && *removed == key) {
      ++removed;
      continue;
    }
    merged.push_back(key);
  }
  merged.insert(merged.end(), added, added_.end());
  return merged;
}

void KeyList::fold() {
  if (overlaySize() == 0) return;
  *this = KeyList(toVector());
}

void KeyList::foldIfLarge() {
  if (overlaySize() > kFoldAt) fold();
}

}  // namespace host
