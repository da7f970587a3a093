#include "host/tables/linkeddelete.h"

#include "host/tables/internal/currentstore.h"

namespace host {

LinkedDelete::LinkedDelete(QString masterTable, QVector<QVariant> record, QList<LinkedRecords> linked)
    : impl_(currentStore().linkedDelete(masterTable, record, linked)) {}

LinkedDelete::~LinkedDelete() = default;

bool LinkedDelete::check(qint64* linkedCount) { return impl_->check(linkedCount); }
bool LinkedDelete::run() { return impl_->run(); }
Status LinkedDelete::lastError() const { return impl_->lastError(); }

bool LinkedDelete::finishInterrupted(const QString& masterTable, Status* error) {
  return currentStore().finishInterruptedDeletes(masterTable, error);
}

}  // namespace host
