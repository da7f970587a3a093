#pragma once
// The folder store's detail look-up (store.h, StoreDetailLookup): one statement
// walks the detail table's key index and serves every key in turn, so a run of keys
// costs one query rather than one per key. A key far ahead of where the walk stands
// (the next of a few hits in a large table) starts the walk again from that key; a
// key at or behind it starts it again too. Internal to the folder store.

#include "host/store/folder/internal/database.h"
#include "host/store/store.h"

namespace host {

class FolderDetailLookup final : public StoreDetailLookup {
 public:
  FolderDetailLookup() = default;
  ~FolderDetailLookup() override;
  bool open(const QString& table, const QString& keyField, const QString& valueField, Status* error) override;
  bool values(qint64 key, QStringList* out, Status* error) override;

 private:
  static constexpr int kStepsBeforeSeek = 32;

  bool next(Status* error);

  Database db_;
  Statement walk_;
  QString name_;
  bool started_ = false;
  qint64 lastKey_ = 0;
  bool hasRow_ = false;
  qint64 rowKey_ = 0;
};

}  // namespace host
