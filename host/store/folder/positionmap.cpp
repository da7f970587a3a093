#include "host/store/folder/internal/positionmap.h"

#include <algorithm>

namespace host {

void PositionMap::invalidate() {
  valid_ = false;
  entries_.clear();
  entries_.shrink_to_fit();
  ++stamp_;
}

bool PositionMap::build(const Database& db, const QString& query, const QVariantList& parameters, qint64 dataVersion,
                        Status* error) {
  invalidate();
  Statement statement(db, query);
  if (!statement.isValid()) {
    *error = db.lastStatus();
    return false;
  }
  for (int i = 0; i < parameters.size(); ++i) statement.bind(i + 1, parameters[i]);
  std::vector<qint64> entries;
  while (statement.step()) entries.push_back(statement.integer(0));
  if (!statement.done()) {
    *error = db.lastStatus();
    return false;
  }
  entries_ = std::move(entries);
  dataVersion_ = dataVersion;
  logSeq_ = 0;
  valid_ = true;
  ++stamp_;
  return true;
}

void PositionMap::assign(std::vector<qint64> entries, qint64 dataVersion, qint64 logSeq) {
  entries_ = std::move(entries);
  dataVersion_ = dataVersion;
  logSeq_ = logSeq;
  valid_ = true;
  ++stamp_;
}

void PositionMap::catchUp(const std::vector<ChangeLog::Change>& changes, qint64 logSeq, qint64 dataVersion) {
  dataVersion_ = dataVersion;
  logSeq_ = logSeq;
  if (changes.empty()) return;  // positions stand
  ChangeLog::apply(changes, &entries_);
  ++stamp_;
}

qint64 PositionMap::positionOf(qint64 entry) const {
  if (sorted()) {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), entry);
    if (found == entries_.end() || *found != entry) return 0;
    return static_cast<qint64>(found - entries_.begin()) + 1;
  }
  const auto found = std::find(entries_.begin(), entries_.end(), entry);
  return found == entries_.end() ? 0 : static_cast<qint64>(found - entries_.begin()) + 1;
}

void PositionMap::insertEntry(qint64 entry) {
  if (!valid_) return;
  if (!sorted()) {
    invalidate();
    return;
  }
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), entry);
  if (at == entries_.end() || *at != entry) entries_.insert(at, entry);
  ++stamp_;
}

void PositionMap::removeEntry(qint64 entry) {
  if (!valid_) return;
  if (sorted()) {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), entry);
    if (at != entries_.end() && *at == entry) entries_.erase(at);
  } else {
    const auto at = std::find(entries_.begin(), entries_.end(), entry);
    if (at != entries_.end()) entries_.erase(at);
  }
  ++stamp_;
}

void PositionMap::clear() {
  entries_.clear();
  ++stamp_;
}

}  // namespace host
