#include "host/forms/tableframe.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include "host/forms/datasource.h"
#include "host/forms/entryrule.h"
#include "host/forms/fieldbox.h"
#include "host/forms/formhost.h"
#include "host/forms/pendingchange.h"
#include "host/forms/tableframemodel.h"
#include "host/forms/zoom.h"
#include "host/messages/messages.h"
#include "host/tables/tablehealth.h"

namespace host {

namespace {

// The entries of a cell's pick list: shown with their names, put into the cell alone.
class PickEntries : public QAbstractListModel {
 public:
  PickEntries(QStringList entries, QStringList names, QObject* parent)
      : QAbstractListModel(parent), entries_(std::move(entries)), names_(std::move(names)) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(entries_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const QString& entry = entries_[index.row()];
    const QString name = names_.value(index.row());
    if (role == Qt::DisplayRole) return name.isEmpty() ? entry : QStringLiteral("%1  %2").arg(entry, name);
    if (role == Qt::EditRole) return entry;
    return {};
  }

 private:
  QStringList entries_;
  QStringList names_;
};

// Gives the editor the pick list of source, when the frame has one.
void addPickList(QLineEdit* editor, const TableFrameSpec& design) {
  QString table;
  QString field;
  if (design.pickSource.isEmpty() || !parseDataSource(design.pickSource, &table, &field)) return;
  QStringList names;
  const QStringList entries = readColumnWithNames(table, field, design.pickNameField, &names);
  if (entries.isEmpty()) return;
  auto* completer = new QCompleter(new PickEntries(entries, names, editor), editor);
  completer->setObjectName(QStringLiteral("PickList"));
  completer->setCompletionRole(Qt::EditRole);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  editor->setCompleter(completer);
  // The list is as wide as its entries with their names, however narrow the cell.
  QAbstractItemView* popup = completer->popup();
  popup->setMinimumWidth(popup->sizeHintForColumn(0) + 2 * popup->frameWidth() +
                         popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  // An empty cell shows every entry as soon as it is opened.
  QTimer::singleShot(0, editor, [editor, completer] {
    if (editor->text().isEmpty() && editor->isVisible()) completer->complete();
  });
}

}  // namespace

// Cell editors that apply the column's picture and size as the user types, and hand
// every change to the model at once, so that a push of Done or a close while the
// cell is still open posts what is on screen.
class FrameDelegate : public QStyledItemDelegate {
 public:
  explicit FrameDelegate(TableFrame* frame) : QStyledItemDelegate(frame), frame_(frame) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    // The rule counts characters itself: no maxLength, which counts UTF-16 units.
    auto* validator = new EntryValidator(frame_->cellRule(index.column()), editor);
    editor->setValidator(validator);
    editor->setFrame(false);
    if (index.column() == 0) addPickList(editor, frame_->spec_);
    if (QCompleter* picks = editor->completer()) {
      // Picking an entry is a change like typing one. The line edit takes the entry
      // itself only while it has the focus, so it is set here whatever the focus.
      connect(picks, qOverload<const QString&>(&QCompleter::activated), this, [this, editor](const QString& entry) {
        editor->setText(entry);
        emit const_cast<FrameDelegate*>(this)->commitData(editor);
      });
    }
    connect(editor, &QLineEdit::textEdited, this,
            [this, editor] { emit const_cast<FrameDelegate*>(this)->commitData(editor); });
    connect(editor, &QLineEdit::inputRejected, this, [validator] {
      if (FormHost* host = formHost()) host->hint(validator->lastRefusal());
    });
    frame_->editor_ = editor;
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
  }

 private:
  TableFrame* frame_;
};

TableFrame::TableFrame(const TableFrameSpec& design, QWidget* page)
    : QTableView(page), spec_(design), model_(new TableFrameModel(design, this)) {
  setObjectName(design.name);
  setModel(model_);
  setItemDelegate(new FrameDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->hide();
  if (design.rowHeight > 0) verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setStretchLastSection(false);
  connect(model_, &TableFrameModel::refusedRow, this,
          [this] { msgNotice(QStringLiteral("ERROR"), refusalText(model_->lastError())); });
  connect(model_, &TableFrameModel::readFailureChanged, this, &TableFrame::showReadFailure);
  layOut(1.0);
}

// Sizes are scaled from the design in spec_ each time, not from the present ones, so repeated
// zooming adds up no rounding errors. zoom_ is kept for setColumnWidths, which openTable calls
// too. A height or width of 0 or less in the design leaves Qt's own.
void TableFrame::layOut(double zoom) {
  zoom_ = zoom;
  setGeometry(scaledRect(spec_.rect, zoom));
  setFont(formFont(spec_.font, zoom));
  horizontalHeader()->setFont(font());
  if (spec_.rowHeight > 0) verticalHeader()->setDefaultSectionSize(scaledLength(spec_.rowHeight, zoom));
  if (spec_.headerHeight > 0) horizontalHeader()->setFixedHeight(scaledLength(spec_.headerHeight, zoom));
  setColumnWidths();
}

void TableFrame::setColumnWidths() {
  for (int i = 0; i < spec_.columns.size(); ++i) {
    if (spec_.columns[i].width > 0) setColumnWidth(i, scaledLength(spec_.columns[i].width, zoom_));
  }
}

QString TableFrame::editKeysHelp() {
  return QStringLiteral(
      "Type to change a cell. Insert, or typing into the empty last row, adds a row.\n"
      "Ctrl+Delete deletes the row; Esc drops the changes to the row.\n"
      "A row is saved when you leave it and when the form closes.");
}

void TableFrame::showReadFailure() {
  const Status failure = model_->readFailure();
  if (failure.isOk()) {
    if (failure_) failure_->hide();
    return;
  }
  if (!failure_) {
    failure_ = new QLabel(viewport());
    failure_->setObjectName(QStringLiteral("FrameFailure"));
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    failure_->setMargin(3);
    failure_->setStyleSheet(QStringLiteral("color: #a00000;"));
  }
  // The table's own verdict says what is wrong with it and what to do next (restore
  // a damaged table); the cursor's reason where the table is whole.
  Status verdict;
  const QString reason = TableHealth::check(spec_.table, &verdict) ? failure.message() : verdict.message();
  failure_->setText(QStringLiteral("The rows cannot be shown.\n%1").arg(reason));
  failure_->setToolTip(failure_->text());  // the whole text where the frame is small
  failure_->setGeometry(viewport()->rect());
  failure_->show();
}

void TableFrame::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (failure_) failure_->setGeometry(viewport()->rect());
}

bool TableFrame::openTable() {
  const bool ok = model_->open();
  if (!ok) {
    // An empty frame says why it is empty, on the status line for a moment and in
    // its tooltip for as long as it is open.
    const QString reason = QStringLiteral("%1: %2").arg(spec_.name, model_->lastError().message());
    setToolTip(reason);
    if (FormHost* host = formHost()) host->hint(reason);
  }
  // Set again after the open, as a width only takes effect on a column that the header already
  // has.
  setColumnWidths();
  return ok;
}

void TableFrame::setEditMode(bool on) {
  model_->setEditMode(on);
  // Not on a mere change of the current cell: moving through the rows opens no editor.
  const EditTriggers typing = DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed;
  setEditTriggers(on ? typing : QAbstractItemView::NoEditTriggers);
  // While the table is not open the tooltip is left alone, as it holds the reason that openTable
  // put there.
  if (model_->isOpen()) setToolTip(on ? editKeysHelp() : QString());
}

void TableFrame::finishEditor(QAbstractItemDelegate::EndEditHint hint) {
  // editor_ can outlast the editing for a moment, because the view deletes a closed editor later;
  // the state check keeps its text from being committed again.
  if (editor_ && state() == EditingState) {
    if (hint != QAbstractItemDelegate::RevertModelCache) commitData(editor_);
    closeEditor(editor_, hint);
  }
  editor_ = nullptr;
}

void TableFrame::commitData(QWidget* editor) {
  if (!editor_ || editor != editor_.data()) return;
  QTableView::commitData(editor);
}

void TableFrame::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (!editor_ || editor != editor_.data()) return;
  editor_ = nullptr;
  QTableView::closeEditor(editor, hint);
}

bool TableFrame::postPending(bool closing) {
  finishEditor(QAbstractItemDelegate::NoHint);
  return postOrAsk(*model_, closing);
}

// Rows can change places when the change is dropped, so the record is read first and looked up
// afterwards, with its old row as the hint. dropChange is needed although the editor closes
// without a commit: earlier keystrokes are already in the model.
void TableFrame::dropPending() {
  finishEditor(QAbstractItemDelegate::RevertModelCache);
  const QModelIndex current = currentIndex();
  const QVector<QVariant> record = model_->shownRecord(current.row());
  model_->dropChange();
  if (current.isValid()) standOn(model_->rowOf(record, current.row()), current.column());
}

void TableFrame::standOn(int row, int column) {
  // setCurrentIndex calls currentChanged before it returns, so the flag must span the call.
  moving_ = true;
  setCurrentIndex(model_->index(row, column));
  moving_ = false;
}

// Posting can re-sort the rows, so the wanted record is taken before the post and looked up after
// it. With row 2 pending and row 5 asked for, a post that moves row 2 to the end leaves the wanted
// record in row 4, and target becomes 4. A move within the pending row posts nothing, and *landed
// is written only on success.
bool TableFrame::moveToCell(int row, int column, int* landed) {
  if (row < 0 || row >= model_->rowCount() || column < 0 || column >= model_->columnCount()) return false;
  int target = row;
  if (model_->hasPendingRow() && model_->pendingRow() != row) {
    const QVector<QVariant> record = model_->shownRecord(row);
    if (!postPending()) return false;
    target = model_->rowOf(record, row);
  }
  standOn(target, column);
  if (landed) *landed = target;
  return true;
}

bool TableFrame::typeIntoCell(int row, int column, const QString& text, QString* reason) {
  finishEditor(QAbstractItemDelegate::NoHint);
  // moveToCell overwrites row with the place where the record landed, while the message needs the
  // row that was asked for, counted from 1.
  const int shownRow = row;
  if (!moveToCell(shownRow, column, &row)) {
    if (reason) {
      *reason = model_->hasPendingRow() && model_->pendingRow() != row
                    ? QStringLiteral("%1: row %2 was refused and stays as typed")
                          .arg(spec_.name)
                          .arg(model_->pendingRow() + 1)
                    : QStringLiteral("%1 has no row %2").arg(spec_.name).arg(shownRow + 1);
    }
    return false;
  }
  QString firstReason;
  const QString held = cellRule(column).typeable(QString(), text, QString(), &firstReason);
  // What the rule accepted is stored even when it refused a character: the result is then false,
  // yet the cell holds the accepted text.
  if (!model_->setData(model_->index(row, column), held, Qt::EditRole)) {
    if (reason) *reason = model_->lastError().message();
    return false;
  }
  if (!firstReason.isEmpty()) {
    if (reason) *reason = firstReason;
    return false;
  }
  return true;
}

// The cell editor and typeIntoCell both take their rule from here, so they hold typed text to the
// same limits.
EntryRule TableFrame::cellRule(int column) const {
  return EntryRule(model_->columnField(column), Picture(spec_.columns.value(column).picture), model_->maxChars(column),
                   EntryRule::Lines::One);
}

bool TableFrame::deleteCurrentRow() {
  const int row = currentIndex().row();
  if (row < 0) return false;
  finishEditor(QAbstractItemDelegate::RevertModelCache);
  // With 3 records, rows 0 to 2 are records and row 3 is the empty or newly typed one. Row 3 goes
  // to deleteRow only while it is pending, and then without asking beforeDelete.
  const bool typingNew = model_->hasPendingRow() && model_->pendingRow() == row && row >= model_->recordCount();
  if (row >= model_->recordCount() && !typingNew) {
    // The empty row that adds a row holds nothing to delete.
    if (FormHost* host = formHost()) host->hint(QStringLiteral("%1: there is no row here to delete").arg(spec_.name));
    return false;
  }
  if (spec_.beforeDelete && row < model_->recordCount() && !typingNew && !spec_.beforeDelete(model_->rowFields(row)))
    return false;
  if (model_->deleteRow(row)) return true;
  msgInfo(QStringLiteral("ERROR"), refusalText(model_->lastError()));
  return false;
}

bool TableFrame::event(QEvent* event) {
  // Ctrl+Delete in a frame deletes its row; elsewhere on the form the window's
  // shortcut deletes the whole record.
  if (event->type() == QEvent::ShortcutOverride && model_->isEditMode()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
      // Accepting the override makes Qt deliver the keys as an ordinary key press, which
      // keyPressEvent handles; both places must test for the same keys.
      event->accept();
      return true;
    }
  }
  return QTableView::event(event);
}

void TableFrame::keyPressEvent(QKeyEvent* event) {
  if (model_->isEditMode()) {
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
      // Without a current cell the column is -1, and the first column is taken instead.
      const int column = qMax(0, currentIndex().column());
      if (moveToCell(model_->recordCount(), column)) edit(currentIndex());
      return;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
      deleteCurrentRow();
      return;
    }
    if (event->key() == Qt::Key_Escape && model_->hasPendingRow() && state() != EditingState) {
      dropPending();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void TableFrame::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (moving_ || current.row() == previous.row()) return;
  const bool leavingPending = model_->hasPendingRow() && model_->pendingRow() == previous.row();
  // A row other than the one just left is still pending, as when a refused row waits for the move
  // back below: this move neither posts nor refreshes.
  if (model_->hasPendingRow() && !leavingPending) return;
  // The record the user moved to, as shown before the post re-sorts the rows.
  const QVector<QVariant> target = model_->shownRecord(current.row());
  if (leavingPending) {
    if (!postOrAsk(*model_, false)) {
      // Back to the refused row, once the view has finished its own move.
      const QPersistentModelIndex back = model_->index(model_->pendingRow(), qMax(0, previous.column()));
      QTimer::singleShot(0, this, [this, back] {
        if (back.isValid()) standOn(back.row(), back.column());
      });
      return;
    }
  } else {
    model_->refresh();  // moving shows what other users posted meanwhile
  }
  const int row = model_->rowOf(target, current.row());
  if (row != current.row()) standOn(row, qMax(0, current.column()));
}

}  // namespace host
