#include "host/forms/recordlistwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "host/forms/form.h"
#include "host/forms/formruntime.h"
#include "host/forms/listrows.h"
#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "host/session.h"

namespace host {

namespace {

// The windows now in existence, entered by the constructor and removed by the destructor. The
// pointers do not own them.
QList<QPointer<RecordListWindow>>& openLists() {
  static QList<QPointer<RecordListWindow>> lists;
  return lists;
}

QSettings settings() { return QSettings(QStringLiteral("Quennet"), QStringLiteral("Quennet")); }

}  // namespace

RecordListWindow* RecordListWindow::openFor(const Form& form) {
  for (const QPointer<RecordListWindow>& list : openLists()) {
    if (list && list->form_ == &form) return list;
  }
  return nullptr;
}

RecordListWindow* RecordListWindow::showFor(Form& form, const QList<RecordListColumn>& columns, QString* error) {
  if (RecordListWindow* open = openFor(form)) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  MasterView* view = form.runtime()->master();
  if (!view || !view->isOpen() || !form.runtime()->isOpen()) {
    *error = QStringLiteral("%1 shows no table to list").arg(form.fileName());
    return nullptr;
  }
  // A window of its own, not one kept above the host's window: a double click brings
  // the form in front of it. It still goes when the host's window does.
  QWidget* owner = form.runtime()->window() ? form.runtime()->window()->window() : nullptr;
  auto* list = new RecordListWindow(form, columns, nullptr);
  if (owner) connect(owner, &QObject::destroyed, list, [list] { delete list; });
  if (!list->model_->open()) {
    *error = list->model_->lastError().message();
    delete list;
    return nullptr;
  }
  list->restoreColumns();
  list->showCount();
  list->show();
  list->raise();
  list->activateWindow();
  return list;
}

RecordListWindow::RecordListWindow(Form& form, const QList<RecordListColumn>& columns, QWidget* parent)
    : QWidget(parent, Qt::Window),
      form_(&form),
      model_(new RecordListModel(form.runtime()->master(), columns, this)),
      table_(new QTableView(this)),
      status_(new QLabel(this)),
      followTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("RecordList"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("List: %1").arg(form.runtime()->title()));
  openLists().append(this);

  table_->setObjectName(QStringLiteral("RecordListTable"));
  table_->setModel(model_);
  setUpListTable(table_);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QHeaderView* header = table_->horizontalHeader();
  header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  header->setToolTip(
      QStringLiteral("Click to sort by a column, again for the other way; "
                     "right-click to show or hide columns"));
  header->setDefaultSectionSize(120);
  for (int column = 0; column < columns.size(); ++column) {
    if (columns[column].width > 0) header->resizeSection(column, columns[column].width);
  }
  connect(header, &QHeaderView::sectionClicked, this, &RecordListWindow::headerClicked);
  connect(header, &QHeaderView::customContextMenuRequested, this, &RecordListWindow::headerMenu);
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { showRowInForm(index.row()); });
  activateRowsOnEnter(table_, [this](int row) { showRowInForm(row); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(table_, 1);
  status_->setObjectName(QStringLiteral("RecordListStatus"));
  layout->addWidget(status_);
  resize(1100, 520);

  // What the form does is looked at once control is back in the event loop, so a
  // burst of moves and posts costs one look.
  followTimer_->setSingleShot(true);
  followTimer_->setInterval(0);
  connect(followTimer_, &QTimer::timeout, this, &RecordListWindow::follow);
  MasterView* view = form.runtime()->master();
  connect(view, &MasterView::moved, this, [this] { followSoon(false); });
  connect(view, &MasterView::posted, this, [this, view] { followSoon(true, view->tableName()); });
  QStringList detailTables;
  for (const RecordListColumn& column : columns) {
    if (!column.detailTable.isEmpty()) detailTables << Session::canonicalTableName(column.detailTable);
  }
  for (TableFrame* frame : form.runtime()->frames()) {
    const QString table = frame->design().table;
    if (!detailTables.contains(Session::canonicalTableName(table))) continue;
    TableFrameModel* rows = frame->frameModel();
    auto changed = [this, table] { followSoon(true, table); };
    connect(rows, &QAbstractItemModel::dataChanged, this, changed);
    connect(rows, &QAbstractItemModel::rowsInserted, this, changed);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, changed);
  }
  connect(form.runtime(), &FormRuntime::closed, this, &QWidget::close);
  connect(model_, &RecordListModel::failed, this,
          [this](const QString& reason) { status_->setText(QStringLiteral("Cannot read the list: %1").arg(reason)); });
}

RecordListWindow::~RecordListWindow() {
  // Saved here too, because a window destroyed with its parent gets no close event. The table is a
  // child widget and still exists at this point.
  saveColumns();
  openLists().removeAll(this);
  openLists().removeAll(nullptr);
}

void RecordListWindow::closeEvent(QCloseEvent* event) {
  saveColumns();
  event->accept();
}

void RecordListWindow::showCount() {
  if (!model_->lastError().isOk()) return;  // the failure stays on show
  const int count = model_->rowCount();
  status_->setText(count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(count));
}

// Notes the changed table once and starts the timer; starting it again while it runs still gives
// one timeout. Tables gathered before that timeout are handled in the same pass.
void RecordListWindow::followSoon(bool reread, const QString& table) {
  if (reread && !changedTables_.contains(table)) changedTables_ << table;
  followTimer_->start();
}

void RecordListWindow::follow() {
  // The list of tables is emptied before the work starts, so a change reported meanwhile is kept
  // for the next pass.
  const QStringList changed = std::exchange(changedTables_, {});
  // When the model's follow returns true it has reset and forgotten all its rows, so rereading
  // single tables would be wasted work.
  if (!model_->follow()) {
    for (const QString& table : changed) model_->reread(table);
  }
  // A reset can fall back to the view's order when the sorted order cannot be read, so the
  // indicator is taken from the model again.
  table_->horizontalHeader()->setSortIndicator(model_->sortColumn(), model_->sortOrder());
  showCount();
}

bool RecordListWindow::showRowInForm(int row) {
  if (!form_ || !form_->runtime()->isOpen()) return false;
  const qint64 position = model_->viewPosition(row);
  if (position < 1) {
    status_->setText(QStringLiteral("That record is no longer in the form's view"));
    return false;
  }
  if (!form_->moveToRecNo(position)) return false;
  bringFormInFront(*form_);
  return true;
}

// A click on the column already sorted ascending turns it to descending; any other click sorts
// ascending. Three clicks on a new column therefore give ascending, descending, ascending.
void RecordListWindow::headerClicked(int column) {
  const bool again = column == model_->sortColumn() && model_->sortOrder() == Qt::AscendingOrder;
  sortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void RecordListWindow::sortByColumn(int column, Qt::SortOrder order) {
  // Override cursors stack, so this one needs its matching restore below; nothing may return
  // between the two.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_->sort(column, order);
  QApplication::restoreOverrideCursor();
  // Read back from the model and not from the arguments, because a failed sort keeps the former
  // column and direction.
  table_->horizontalHeader()->setSortIndicator(model_->sortColumn(), model_->sortOrder());
  showCount();
}

void RecordListWindow::setColumnShown(int column, bool shown) {
  QHeaderView* header = table_->horizontalHeader();
  // One column always stays, so the list never turns into an empty frame.
  if (!shown && header->count() - header->hiddenSectionCount() <= 1) return;
  header->setSectionHidden(column, !shown);
  saveColumns();
}

// Offers one checkable entry for each column, hidden ones included. The entry of the last visible
// column is disabled, which matches the refusal in setColumnShown.
void RecordListWindow::headerMenu(const QPoint& point) {
  QHeaderView* header = table_->horizontalHeader();
  QMenu menu(this);
  const int shown = header->count() - header->hiddenSectionCount();
  for (int column = 0; column < model_->columnCount(); ++column) {
    QAction* action = menu.addAction(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    action->setCheckable(true);
    // Set before the toggled signal is connected, so filling the menu does not itself hide or show
    // columns.
    action->setChecked(!header->isSectionHidden(column));
    action->setEnabled(header->isSectionHidden(column) || shown > 1);
    connect(action, &QAction::toggled, this, [this, column](bool on) { setColumnShown(column, on); });
  }
  menu.exec(header->mapToGlobal(point));
}

// The form's file name is part of the key, so each form keeps a layout of its own.
QString RecordListWindow::settingsKey() const {
  return QStringLiteral("recordLists/%1/").arg(form_ ? form_->fileName() : QStringLiteral("form"));
}

void RecordListWindow::saveColumns() const {
  if (!form_) return;
  QSettings store = settings();
  store.setValue(settingsKey() + QStringLiteral("columns"), table_->horizontalHeader()->saveState());
  store.setValue(settingsKey() + QStringLiteral("geometry"), saveGeometry());
}

void RecordListWindow::restoreColumns() {
  QSettings store = settings();
  QHeaderView* header = table_->horizontalHeader();
  // With nothing saved yet the value is an empty byte array, which restoreState rejects, so the
  // widths set in the constructor stay.
  header->restoreState(store.value(settingsKey() + QStringLiteral("columns")).toByteArray());
  restoreGeometry(store.value(settingsKey() + QStringLiteral("geometry")).toByteArray());
  // Widths and hidden columns are kept; every list opens in the view's own order.
  header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
  // Guards against a stored state in which all columns are hidden: the first is shown again, so
  // the header can still be reached for its menu.
  if (header->count() > 0 && header->hiddenSectionCount() >= header->count()) header->setSectionHidden(0, false);
}

}  // namespace host
