#pragma once
// TransferProgress: the progress bar of a long export or import in the window, with
// a Cancel button. It shows only for more than 10 000 rows (a shorter run is over
// before a bar would help); each update lets the window repaint and answer the
// Cancel button, and returns false once the user pressed it.

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class TransferProgress {
 public:
  static constexpr qint64 kRowsForABar = 10000;

  // rows: how many rows the run will go through (a guess will do); no bar below kRowsForABar.
  TransferProgress(QWidget* parent, const QString& label, qint64 rows);
  ~TransferProgress();

  // done of total (in any unit); false when the user cancelled.
  bool update(qint64 done, qint64 total);
  bool shown() const { return dialog_ != nullptr; }

 private:
  std::unique_ptr<QProgressDialog> dialog_;
};
