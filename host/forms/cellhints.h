#pragma once
// CellHints: a grid cell too narrow for its text ends it with "..." (a long keyword
// in the record form's keyword list); resting the pointer on such a cell shows the
// whole text. A cell whose text fits leaves the grid's own tooltip (its edit keys).
// Owned by the grid it serves.

#include <QObject>

class QAbstractItemView;

namespace host {

class CellHints : public QObject {
 public:
  explicit CellHints(QAbstractItemView* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractItemView* view_;
};

}  // namespace host
