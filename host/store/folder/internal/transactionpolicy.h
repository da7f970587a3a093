#pragma once
// When one cursor's connection opens and ends its transactions.
//
// - Reads of a scan share one read transaction, so a scan sees the table as it
//   stood at one moment.
// - A run of locates keeps one read transaction open (lingering) until the cursor
//   does anything else, another cursor of this process writes the file, the event
//   loop turns, or it is older than kLingeringReadMs.
// - Every write commits when the call returns: a read transaction of a scan is
//   committed before it and resumed after it. A write to a private work table
//   (scratch) instead joins, or opens, one grouped write transaction
//   (scratchwrites.h), committed later; a failed group commit is rolled back and
//   handed to the user's groupLost().
// - Statements of running scans that walk the records in order (walks) are reset
//   before a write, so that the write can commit.
//
// The policy is the ScratchWriter of its cursor's group. Internal to the folder store.

#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/scratchwrites.h"
#include "host/store/folder/internal/tableconnection.h"

namespace host {

// What the policy needs of the cursor it serves.
class TransactionUser {
 public:
  virtual ~TransactionUser() = default;
  // A transaction is about to end: the row a statement still stands on is read
  // now (keep) or let go without reading (a rollback is coming).
  virtual void beforeTransactionEnds(bool keep) = 0;
  // A grouped write could not be committed and was rolled back; failure says so.
  virtual void groupLost(const Status& failure) = 0;
};

class TransactionPolicy final : public ScratchWriter {
 public:
  static constexpr qint64 kLingeringReadMs = 200;

  TransactionPolicy(TableConnection& connection, TransactionUser& user);
  ~TransactionPolicy() override = default;
  TransactionPolicy(const TransactionPolicy&) = delete;
  TransactionPolicy& operator=(const TransactionPolicy&) = delete;

  // The file the connection is on (for the registry and grouped writes).
  void setTable(const QString& path, const QString& displayName, bool scratch);

  void beginRead(bool lingering);
  void endRead();
  void endLingeringRead();  // only when no scan runs
  // A lingering read that is too old, or that another cursor of this process has
  // written under, ends (a locate then begins a fresh one).
  void refreshLingeringRead();
  void beforeWrite(bool groupable = false);
  void afterWrite();
  void commitGroup() override;
  // The connection is about to close: a group still open goes with it (only a file
  // about to be replaced gets here with one), and the state starts afresh.
  void connectionClosing();

  bool isReading() const { return readOpen_; }
  bool inGroup() const { return group_; }
  // True when a read or the group's write transaction is open.
  bool inTransaction() const { return readOpen_ || group_; }
  // PRAGMA data_version; while the group is open no other connection can commit,
  // so the version read when it began still holds.
  qint64 dataVersion();

  // Scans.
  void enterScan() { ++scanDepth_; }
  void leaveScan() {
    if (scanDepth_ > 0) --scanDepth_;
  }
  int scanDepth() const { return scanDepth_; }
  void resetScans() { scanDepth_ = 0; }
  void addWalk(Statement* walk) { walks_.push_back(walk); }
  bool isWalking(const Statement* walk) const;
  void removeWalk(const Statement* walk);

 private:
  void resetWalks();

  TableConnection& connection_;
  TransactionUser& user_;
  QString path_;
  QString displayName_;
  bool scratch_ = false;
  bool readOpen_ = false;
  bool group_ = false;
  qint64 groupVersion_ = 0;
  bool lingering_ = false;
  bool resumeRead_ = false;
  int scanDepth_ = 0;
  std::vector<Statement*> walks_;
  QElapsedTimer readAge_;
  quint64 readGeneration_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace host
