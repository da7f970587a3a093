#pragma once
// A sorted list of distinct keys (key values or rowids) that many holders share
// without copying: an immutable base, held by shared pointer, and this holder's own
// small overlay of keys added to it and keys removed from it. Copying a KeyList
// copies the pointer and the overlay, never the base; an insert or a remove touches
// only the overlay. When the overlay grows past kFoldAt keys it is folded into a new
// base of this holder's own (one pass over the base), so the cost of a change stays
// bounded and the base is copied once per kFoldAt changes at most.
//
// at() and indexOf() take O(log n · log k) for a base of n keys and an overlay of k.
// Internal to the folder store.

#include <QtGlobal>
#include <map>
#include <memory>
#include <vector>

namespace host {

class KeyList {
 public:
  static constexpr size_t kFoldAt = 16384;

  KeyList() = default;
  // Takes keys, which must be sorted and distinct.
  explicit KeyList(std::vector<qint64> keys);

  qint64 size() const;
  bool empty() const { return size() == 0; }
  // The key at a 0-based index in [0, size()).
  qint64 at(qint64 index) const;
  // The 0-based index of key, or -1 when absent.
  qint64 indexOf(qint64 key) const;
  bool contains(qint64 key) const { return indexOf(key) >= 0; }

  void insert(qint64 key);
  void remove(qint64 key);
  void clear();
  // The last change of each key, in key order: true when the key is there after it.
  void apply(const std::map<qint64, bool>& changes);

  // The keys of a sorted list that are here, in order.
  std::vector<qint64> intersection(const std::vector<qint64>& sortedKeys) const;
  // The whole list as one vector (a copy).
  std::vector<qint64> toVector() const;
  // Folds the overlay into a new base.
  void fold();

  size_t overlaySize() const { return added_.size() + removed_.size(); }
  bool sharesBaseWith(const KeyList& other) const { return base_ && base_ == other.base_; }

 private:
  const std::vector<qint64>& base() const;
  // How many keys of the base are below key.
  qint64 baseBelow(qint64 key) const;
  bool inBase(qint64 key) const;
  void foldIfLarge();

  std::shared_ptr<const std::vector<qint64>> base_;
  std::vector<qint64> added_;    // keys not in the base, sorted
  std::vector<qint64> removed_;  // keys of the base that are gone, sorted
};

}  // namespace host
