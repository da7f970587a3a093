#include "host/store/folder/internal/transactionpolicy.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "host/store/folder/internal/tableregistry.h"

namespace host {

TransactionPolicy::TransactionPolicy(TableConnection& connection, TransactionUser& user)
    : connection_(connection), user_(user) {}

void TransactionPolicy::setTable(const QString& path, const QString& displayName, bool scratch) {
  path_ = path;
  displayName_ = displayName;
  scratch_ = scratch;
}

void TransactionPolicy::beginRead(bool lingering) {
  if (readOpen_ || group_) return;  // the grouped write transaction serves the reads
  Status ignored;
  if (!connection_.database().exec(QStringLiteral("BEGIN"), &ignored)) return;
  readOpen_ = true;
  lingering_ = lingering;
  readAge_.start();
  readGeneration_ = TableRegistry::instance().writeGeneration(path_);
  if (lingering && QCoreApplication::instance()) {
    // End the run of locates once control is back in the event loop.
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, QCoreApplication::instance(), [alive, this] {
      if (alive.lock()) endLingeringRead();
    });
  }
}

void TransactionPolicy::endRead() {
  user_.beforeTransactionEnds(true);
  if (!readOpen_) return;
  Status ignored;
  Database& db = connection_.database();
  if (!db.exec(QStringLiteral("COMMIT"), &ignored)) db.exec(QStringLiteral("ROLLBACK"), &ignored);
  readOpen_ = false;
  lingering_ = false;
}

void TransactionPolicy::endLingeringRead() {
  if (readOpen_ && lingering_ && scanDepth_ == 0) endRead();
}

void TransactionPolicy::refreshLingeringRead() {
  if (readOpen_ && lingering_ &&
      (readAge_.elapsed() > kLingeringReadMs || TableRegistry::instance().writeGeneration(path_) != readGeneration_)) {
    endRead();
  }
}

void TransactionPolicy::resetWalks() {
  for (Statement* walk : walks_) walk->reset();
  walks_.clear();
}

void TransactionPolicy::beforeWrite(bool groupable) {
  resetWalks();
  if (groupable && scratch_) {
    if (group_) return;
    endLingeringRead();
    endRead();
    Status ignored;
    if (connection_.database().exec(QStringLiteral("BEGIN IMMEDIATE"), &ignored)) {
      groupVersion_ = connection_.dataVersion();
      group_ = true;
      ScratchWrites::instance().opened(path_, this);
    } else if (scanDepth_ > 0) {
      beginRead(false);  // writes in their own transactions; the scan reads on
    }
    return;
  }
  commitGroup();
  endLingeringRead();
  if (readOpen_) {
    endRead();
    resumeRead_ = true;
  }
}

void TransactionPolicy::afterWrite() {
  TableRegistry::instance().noteWrite(path_);
  if (resumeRead_) {
    resumeRead_ = false;
    beginRead(false);
  }
}

void TransactionPolicy::commitGroup() {
  if (!group_) return;
  group_ = false;
  ScratchWrites::instance().closed(path_, this);
  Status status;
  Database& db = connection_.database();
  if (!db.exec(QStringLiteral("COMMIT"), &status)) {
    user_.beforeTransactionEnds(false);  // the rollback ends the statement the current record was read from
    Status ignored;
    db.exec(QStringLiteral("ROLLBACK"), &ignored);
    const Status failure{StatusCode::Io, QStringLiteral("The last changes to %1 could not be written and are lost: %2")
                                             .arg(displayName_, status.message())};
    // The posts each returned true: the failure is told now and kept for the next
    // operation on the table.
    ScratchWrites::instance().lost(path_, failure);
    user_.groupLost(failure);
  }
  if (scanDepth_ > 0) beginRead(false);  // a running scan goes on reading one snapshot
}

void TransactionPolicy::connectionClosing() {
  if (group_) {
    // Only a file about to be replaced gets here with a group open: what it held goes.
    group_ = false;
    ScratchWrites::instance().closed(path_, this);
  }
  resetWalks();
  readOpen_ = lingering_ = resumeRead_ = false;
}

qint64 TransactionPolicy::dataVersion() { return group_ ? groupVersion_ : connection_.dataVersion(); }

bool TransactionPolicy::isWalking(const Statement* walk) const {
  return std::find(walks_.begin(), walks_.end(), walk) != walks_.end();
}

void TransactionPolicy::removeWalk(const Statement* walk) {
  const auto found = std::find(walks_.begin(), walks_.end(), walk);
  if (found != walks_.end()) walks_.erase(found);
}

}  // namespace host
