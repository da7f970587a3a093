/*
 * Keeps the entries of one view in order and tells at which position each one stands. The list has
 * two forms: a KeyList while sorted() holds, and otherwise a plain vector in the order the query
 * gave. build() and assign() fill it and mark it valid for a data version, and the other methods
 * then adjust it in place or drop it. stamp_ rises whenever the content may have changed.
 */
#include "host/store/folder/internal/positionmap.h"

#include <algorithm>

namespace host {

void PositionMap::invalidate() {
  valid_ = false;
  keys_.clear();
  ordered_.clear();
  // clear() alone keeps the vector's capacity, so this asks for the memory back.
  ordered_.shrink_to_fit();
  ++stamp_;
}

bool PositionMap::build(const Database& db, const QString& query, const QVariantList& parameters, qint64 dataVersion,
                        Status* error, qint64 expected) {
  // Dropping the old list first means a failed query leaves an invalid, empty map, not outdated
  // positions.
  invalidate();
  Statement statement(db, query);
  if (!statement.isValid()) {
    *error = db.lastStatus();
    return false;
  }
  for (int i = 0; i < parameters.size(); ++i) statement.bind(i + 1, parameters[i]);
  std::vector<qint64> entries;
  // Memory reserved beyond what is read is never touched, so it is not resident.
  constexpr qint64 kLargestReserve = qint64(1) << 27;
  if (expected > 0 && expected <= kLargestReserve) entries.reserve(static_cast<size_t>(expected));
  while (statement.step()) entries.push_back(statement.integer(0));
  // The loop also ends on an error, and then the part read so far must not pass for the whole
  // list.
  if (!statement.done()) {
    *error = db.lastStatus();
    return false;
  }
  assign(std::move(entries), dataVersion);
  return true;
}

void PositionMap::assign(std::vector<qint64> entries, qint64 dataVersion, qint64 logSeq) {
  if (sorted()) {
    keys_ = KeyList(std::move(entries));
    ordered_.clear();
  } else {
    keys_.clear();
    ordered_ = std::move(entries);
  }
  dataVersion_ = dataVersion;
  logSeq_ = logSeq;
  valid_ = true;
  ++stamp_;
}

void PositionMap::assign(const KeyList& keys, qint64 dataVersion, qint64 logSeq) {
  if (!sorted()) {
    assign(keys.toVector(), dataVersion, logSeq);
    return;
  }
  keys_ = keys;
  ordered_.clear();
  dataVersion_ = dataVersion;
  logSeq_ = logSeq;
  valid_ = true;
  ++stamp_;
}

// For a sorted map: the changes go into keys_ alone. With no changes the versions move on but
// stamp_ stays.
void PositionMap::catchUp(const std::vector<ChangeLog::Change>& changes, qint64 logSeq, qint64 dataVersion) {
  dataVersion_ = dataVersion;
  logSeq_ = logSeq;
  if (changes.empty()) return;  // positions stand
  ChangeLog::apply(changes, &keys_);
  ++stamp_;
}

// Positions count from 1, and 0 means not found: in the ordered list 7, 3, 9 entry 3 has index 1
// and position 2. The ordered form is searched from the front.
qint64 PositionMap::positionOf(qint64 entry) const {
  if (sorted()) return keys_.indexOf(entry) + 1;
  const auto found = std::find(ordered_.begin(), ordered_.end(), entry);
  return found == ordered_.end() ? 0 : static_cast<qint64>(found - ordered_.begin()) + 1;
}

void PositionMap::insertEntry(qint64 entry) {
  if (!valid_) return;
  if (!sorted()) {
    // Only the query knows where a new entry belongs in its order, so the map must be built again.
    invalidate();
    return;
  }
  keys_.insert(entry);
  ++stamp_;
}

void PositionMap::removeEntry(qint64 entry) {
  if (!valid_) return;
  if (sorted()) {
    keys_.remove(entry);
  } else {
    const auto at = std::find(ordered_.begin(), ordered_.end(), entry);
    // Taking one entry out leaves the others in order, so no new query is needed.
    if (at != ordered_.end()) ordered_.erase(at);
  }
  ++stamp_;
}

// Unlike invalidate(), this leaves valid_ as it was, so a valid map becomes a valid empty one.
void PositionMap::clear() {
  keys_.clear();
  ordered_.clear();
  ++stamp_;
}

}  // namespace host
