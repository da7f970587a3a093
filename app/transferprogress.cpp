/*
 * Shows a modal bar in thousandths, whatever unit the caller counts in. For a short run no dialog
 * is made and update answers true, so callers need not tell the cases apart.
 */
#include "app/transferprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

TransferProgress::TransferProgress(QWidget* parent, const QString& label, qint64 rows) {
  if (rows <= kRowsForABar) return;
  dialog_ = std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 1000, parent);
  dialog_->setObjectName(QStringLiteral("TransferProgress"));
  dialog_->setWindowTitle(QStringLiteral("Quennet"));
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinimumDuration(0);
  dialog_->setValue(0);
}

// Defined here because unique_ptr needs the complete QProgressDialog to delete it.
TransferProgress::~TransferProgress() = default;

bool TransferProgress::update(qint64 done, qint64 total) {
  if (!dialog_) return true;
  // 2 500 of 10 000 sets 250; a total of 0 stays at the start.
  dialog_->setValue(total > 0 ? int(done * 1000 / total) : 0);
  QCoreApplication::processEvents();
  return !dialog_->wasCanceled();
}
