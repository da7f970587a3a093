#pragma once
// A QBE query's run on the folder store (store.h, StoreQueryRun): each input is a
// table file, read once for its structure and attached read-only under a schema
// "inputN" of its own when the answer is written (answerwriter.h). Internal to the
// folder store.

#include <QList>
#include <QMap>
#include <QString>

#include "host/store/folder/internal/answerwriter.h"
#include "host/store/store.h"

namespace host {

class FolderQueryRun final : public StoreQueryRun {
 public:
  bool addInput(const QString& name, int* input, QString* schema, TableStructure* structure, bool* missing,
                Status* error) override;
  bool writeAnswer(const QString& answerTable, const QueryStatement& statement, Status* error) override;

 private:
  QMap<QString, int> inputOfPath_;
  QList<AttachedInput> attached_;
};

}  // namespace host
