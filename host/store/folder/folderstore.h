#pragma once
// The folder store: a catalogue is a folder with one SQLite file per table, and the
// user's private work tables are files in the private folder (store.h tells what a
// store provides; tablefile.h gives the file format). SQLite stays inside this
// library: nothing above it sees a connection or a statement.

#include <memory>

#include "host/store/store.h"

namespace host {

class FolderStore final : public Store {
 public:
  std::unique_ptr<StoreCursor> newCursor() override;
  std::unique_ptr<StoreTable> table(const QString& name) override;
  std::unique_ptr<StoreLinkedDelete> linkedDelete(const QString& masterTable, const QVector<QVariant>& record,
                                                  const QList<LinkedRecords>& linked) override;
  bool finishInterruptedDeletes(const QString& masterTable, Status* error) override;
  std::unique_ptr<StoreTableWriter> tableWriter() override;
  bool checkTable(const QString& name, Status* why) override;
  void checkTablesAhead(const QStringList& names) override;
  bool checkAndReportTable(const QString& name, Status* why) override;
  void checkTablesInBackground(const QStringList& names) override;
  void forgetTableChecks() override;
  std::unique_ptr<StoreDetailLookup> detailLookup() override;
  std::unique_ptr<StoreKeyProbe> keyProbe() override;
  std::unique_ptr<StoreQueryRun> queryRun() override;
  std::unique_ptr<StoreFullText> fullText() override;
  const SqlDialect& dialect() const override;
};

}  // namespace host
