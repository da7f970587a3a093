#pragma once
// The folder store's key probe (store.h, StoreKeyProbe): two prepared statements on
// a connection of its own to the table file, inside one read transaction once
// beginReading() is called. Internal to the folder store.

#include "host/store/folder/internal/database.h"
#include "host/store/store.h"

namespace host {

class FolderKeyProbe final : public StoreKeyProbe {
 public:
  bool open(const QString& tableName, const QString& keyField, Status* error) override;
  void beginReading() override;
  bool used(qint64 key) override;
  qint64 highest() override;
  Status lastError() const override { return error_; }

 private:
  Database db_;
  Statement used_;
  Statement highest_;
  Status error_;
};

}  // namespace host
