#include "host/forms/fulltextlistwindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "host/forms/form.h"
#include "host/forms/formruntime.h"
#include "host/forms/listrows.h"
#include "host/forms/passagedelegate.h"

namespace host {

namespace {

QList<QPointer<FullTextListWindow>>& openLists() {
  static QList<QPointer<FullTextListWindow>> lists;
  return lists;
}

}  // namespace

FullTextListWindow* FullTextListWindow::openFor(const Form& form) {
  for (const QPointer<FullTextListWindow>& list : openLists()) {
    if (list && list->form_ == &form) return list;
  }
  return nullptr;
}

FullTextListWindow* FullTextListWindow::showFor(Form& form, const QString& text, const fulltext::Query& query,
                                                const QVector<qint64>& ids, qint64 count) {
  QByteArray geometry;
  if (FullTextListWindow* open = openFor(form)) {
    geometry = open->saveGeometry();
    delete open;
  }
  auto* list = new FullTextListWindow(form, new FullTextListModel(text, query, ids), count);
  // A window of its own, as Show as List's: it still goes when the host's window does.
  if (QWidget* owner = form.runtime()->window() ? form.runtime()->window()->window() : nullptr)
    connect(owner, &QObject::destroyed, list, [list] { delete list; });
  if (!geometry.isEmpty()) list->restoreGeometry(geometry);
  list->show();
  list->raise();
  list->activateWindow();
  return list;
}

FullTextListWindow::FullTextListWindow(Form& form, FullTextListModel* model, qint64 count)
    : QWidget(nullptr, Qt::Window),
      form_(&form),
      model_(model),
      table_(new QTableView(this)),
      status_(new QLabel(this)),
      count_(count) {
  setObjectName(QStringLiteral("FindAnywhereList"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Find Anywhere: %1").arg(model->queryText()));
  model_->setParent(this);
  openLists().append(this);

  table_->setObjectName(QStringLiteral("FindAnywhereTable"));
  table_->setModel(model_);
  table_->setItemDelegateForColumn(FullTextListModel::Found,
                                   new PassageDelegate(FullTextListModel::kPassageHtmlRole, table_));
  setUpListTable(table_);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  QHeaderView* header = table_->horizontalHeader();
  header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
  const int widths[] = {50, 64, 84, 280, 200, 520};
  for (int column = 0; column < FullTextListModel::ColumnCount; ++column) header->resizeSection(column, widths[column]);
  header->setStretchLastSection(true);
  connect(header, &QHeaderView::sectionClicked, this, &FullTextListWindow::headerClicked);
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { showRowInForm(index.row()); });
  activateRowsOnEnter(table_, [this](int row) { showRowInForm(row); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(table_, 1);
  status_->setObjectName(QStringLiteral("FindAnywhereListStatus"));
  layout->addWidget(status_);
  resize(1240, 520);
  connect(form.runtime(), &FormRuntime::closed, this, &QWidget::close);
  connect(model_, &FullTextListModel::failed, this,
          [this](const QString& reason) { status_->setText(QStringLiteral("Cannot read the list: %1").arg(reason)); });
  showCount();
}

FullTextListWindow::~FullTextListWindow() {
  openLists().removeAll(this);
  openLists().removeAll(nullptr);
}

QString FullTextListWindow::statusText() const { return status_->text(); }

void FullTextListWindow::showCount() {
  const QString query = model_->queryText();
  status_->setText(count_ == 1 ? QStringLiteral("1 document holds %1").arg(query)
                               : QStringLiteral("%1 documents hold %2").arg(count_).arg(query));
}

bool FullTextListWindow::showRowInForm(int row) {
  if (!form_ || !form_->runtime()->isOpen()) return false;
  const qint64 id = model_->idAt(row);
  QString reason;
  bool moved = false;
  form_->runtime()->dispatch([&] { moved = form_->runtime()->goToRecord(QString::number(id), &reason); });
  if (!moved) {
    if (!reason.isEmpty()) status_->setText(reason);
    return false;
  }
  bringFormInFront(*form_);
  return true;
}

void FullTextListWindow::headerClicked(int column) {
  if (!FullTextListModel::sortable(column)) {
    table_->horizontalHeader()->setSortIndicator(model_->sortColumn(), model_->sortOrder());
    return;
  }
  const bool again = column == model_->sortColumn() && model_->sortOrder() == Qt::AscendingOrder;
  sortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void FullTextListWindow::sortByColumn(int column, Qt::SortOrder order) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool sorted = model_->sortBy(FullTextListModel::Column(column), order);
  QApplication::restoreOverrideCursor();
  table_->horizontalHeader()->setSortIndicator(model_->sortColumn(), model_->sortOrder());
  if (sorted) showCount();
}

}  // namespace host
