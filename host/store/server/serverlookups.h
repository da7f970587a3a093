#pragma once
// The look-ups an import and an export make by the thousand, on the server store:
// ServerKeyProbe (StoreKeyProbe) reads every key of the table once, in one statement,
// when a run of look-ups begins, and answers from them; ServerDetailLookup
// (StoreDetailLookup) reads the values of a run of keys, from the key asked for
// upwards, a batch at a time, so an export in key order costs one round trip per
// batch rather than one per document.

#include <QHash>
#include <QSet>
#include <QStringList>

#include "host/store/server/serverstore.h"

namespace host::server {

class ServerKeyProbe final : public StoreKeyProbe {
 public:
  explicit ServerKeyProbe(ServerStore& store) : store_(store) {}
  bool open(const QString& tableName, const QString& keyField, Status* error) override;
  void beginReading() override;
  bool used(qint64 key) override;
  qint64 highest() override;
  Status lastError() const override { return error_; }

 private:
  ServerStore& store_;
  ResolvedTable table_;
  QString key_;  // quoted
  bool loaded_ = false;
  QSet<qint64> keys_;
  Status error_;
};

class ServerDetailLookup final : public StoreDetailLookup {
 public:
  static constexpr int kBatch = 2000;  // rows a batch reads

  explicit ServerDetailLookup(ServerStore& store) : store_(store) {}
  bool open(const QString& table, const QString& keyField, const QString& valueField, Status* error) override;
  bool values(qint64 key, QStringList* out, Status* error) override;

 private:
  ServerStore& store_;
  ResolvedTable table_;
  QString key_, value_;  // quoted
  // The batch read: every key from first through last (none beyond), with its values.
  qint64 first_ = 1, last_ = 0;
  QHash<qint64, QStringList> batch_;
};

}  // namespace host::server
