#include "host/forms/listrows.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include "host/forms/form.h"
#include "host/forms/formruntime.h"

namespace host {

namespace {

class RowKeys : public QObject {
 public:
  RowKeys(QTableView* table, std::function<void(int)> activate)
      : QObject(table), table_(table), activate_(std::move(activate)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && table_->currentIndex().isValid()) {
        activate_(table_->currentIndex().row());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* table_;
  std::function<void(int)> activate_;
};

}  // namespace

void setUpListTable(QTableView* table) {
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->horizontalHeader()->setSectionsClickable(true);
  table->horizontalHeader()->setSortIndicatorShown(true);
}

void activateRowsOnEnter(QTableView* table, std::function<void(int row)> activate) {
  table->installEventFilter(new RowKeys(table, std::move(activate)));
}

void bringFormInFront(Form& form) {
  form.runtime()->bringForward();
  if (QWidget* shown = form.runtime()->window()) {
    shown->window()->raise();
    shown->window()->activateWindow();
  }
}

}  // namespace host
