#include "host/forms/formruntime.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "host/forms/cellhints.h"
#include "host/forms/datedisplay.h"
#include "host/forms/fieldbox.h"
#include "host/forms/formhost.h"
#include "host/forms/formobject.h"
#include "host/forms/masterdeletion.h"
#include "host/forms/masterview.h"
#include "host/forms/pagelayout.h"
#include "host/forms/pendingchange.h"
#include "host/forms/recordkeys.h"
#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "host/forms/zoom.h"
#include "host/messages/messages.h"
#include "host/tables/linkeddelete.h"
#include "host/tables/tablehealth.h"

namespace host {

namespace {

FormHost* installedHost = nullptr;

QList<FormObserver*>& observers() {
  static QList<FormObserver*> list;
  return list;
}

QList<QPointer<Form>>& openList() {
  static QList<QPointer<Form>> list;
  return list;
}

// The forms whose handlers are running now, innermost last. A form can die while its handler is
// still on the stack; its entry then turns null and runningForm skips it.
QList<QPointer<Form>>& handlerStack() {
  static QList<QPointer<Form>> stack;
  return stack;
}

void setBackground(QWidget* widget, QColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

void setFormHost(FormHost* host) { installedHost = host; }
FormHost* formHost() { return installedHost; }

void addFormObserver(FormObserver* observer) {
  if (!observers().contains(observer)) observers().append(observer);
}
void removeFormObserver(FormObserver* observer) { observers().removeAll(observer); }

void notifyWaitStarted(Form& awaited) {
  for (FormObserver* observer : observers()) observer->waitStarted(awaited);
}

QList<Form*> openForms() {
  QList<Form*> forms;
  for (const QPointer<Form>& form : openList()) {
    if (form) forms.append(form);
  }
  return forms;
}

bool closeAllForms() {
  QList<Form*> forms = openForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    QPointer<Form> form = *it;
    if (!form || !form->runtime()->isOpen()) continue;
    if (!form->runtime()->close()) return false;
  }
  return true;
}

FormWindow::FormWindow(FormRuntime* runtime) : runtime_(runtime) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
}

// A user's close passes here twice. The first pass is refused and queues close(), which posts the
// changes, runs the close handler and closes the window again with the state already Closed, so
// the second pass is accepted. When a post is refused there is no second pass and the window
// stays.
void FormWindow::closeEvent(QCloseEvent* event) {
  if (runtime_ && runtime_->isOpen()) {
    // The window's close command: the form decides, after the event is done with.
    event->ignore();
    QPointer<FormRuntime> runtime = runtime_;
    QTimer::singleShot(0, runtime, [runtime] {
      if (runtime) runtime->close();
    });
    return;
  }
  event->accept();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && runtime_ && runtime_->isOpen()) {
    runtime_->cancelChange();
    event->accept();
    return;
  }
  QScrollArea::keyPressEvent(event);
}

FormRuntime::FormRuntime(Form* form) : form_(form), page_(new QWidget) {
  page_->setObjectName(QStringLiteral("page"));
  setPage(QSize(640, 400), QColor(192, 192, 192));
}

FormRuntime::~FormRuntime() {
  openList().removeAll(form_);
  // Only the outermost widget is deleted, because Qt deletes its children with it: the child
  // window holds the FormWindow, which holds the page. The page is deleted by itself only when
  // show() never gave it a parent.
  if (subWindow_) {
    delete subWindow_;
  } else if (window_) {
    delete window_;
  } else if (page_ && !page_->parent()) {
    delete page_;
  }
}

void FormRuntime::setPage(QSize size, QColor colour) {
  pageDesign_ = size;
  page_->setFixedSize(size);
  setBackground(page_, colour);
}

// Records the rectangle and font as designed, at zoom 1. layOut scales from these each time, so
// changing the zoom back and forth does not pile up rounding errors. An object marked as
// background is no obstacle in settleEditAreas.
void FormRuntime::place(QWidget* widget, QRect rect, std::optional<FontSpec> font, bool background) {
  widget->setGeometry(rect);
  if (font) widget->setFont(formFont(*font, 1.0));
  placed_.append({widget, rect, font, background});
}

QWidget* FormRuntime::addBox(const QString& name, QRect rect, QColor colour) {
  auto* box = new QFrame(page_);
  box->setObjectName(name);
  setBackground(box, colour);
  box->lower();  // a box stands behind the objects placed on it
  place(box, rect, std::nullopt, true);
  return box;
}

QWidget* FormRuntime::addText(const QString& text, QRect rect, const FontSpec& font) {
  auto* label = new QLabel(text, page_);
  label->setWordWrap(text.contains(QLatin1Char('\n')));
  place(label, rect, font, false);
  return label;
}

QWidget* FormRuntime::addButton(const QString& name, const QString& caption, QRect rect,
                                std::function<void()> pushButton, const FontSpec& font) {
  auto* button = new QPushButton(caption, page_);
  button->setObjectName(name);
  place(button, rect, font, false);
  auto handler = std::make_shared<std::function<void()>>(std::move(pushButton));
  connect(button, &QPushButton::clicked, this, [this, handler] {
    if (isOpen() && *handler) dispatch(*handler);
  });
  return button;
}

QWidget* FormRuntime::addField(const FieldSpec& design) {
  auto* box = new FieldBox(design, page_);
  fields_.append(box);
  // The page goes with the host's window; a form that outlives it (its window
  // destroyed before the form closed) must not reach for its objects.
  connect(box, &QObject::destroyed, this, [this, box] { fields_.removeAll(box); });
  const bool bound = !design.boundField.isEmpty();
  // Bound fields start read-only and are opened by showMasterRecord once edit() has been called
  // and there is a record. Computed fields stay read-only, as that function never makes them
  // editable.
  if (bound || design.computed != FieldSpec::Computed::None) box->setEditable(false);
  if (bound) {
    connect(box, &FieldBox::edited, this, [this, box](const QString& text) {
      if (master_ && editMode_) master_->setEditedText(box->design().boundField, text);
    });
  }
  return box;
}

QWidget* FormRuntime::addTableFrame(const TableFrameSpec& design) {
  auto* frame = new TableFrame(design, page_);
  new CellHints(frame);
  frames_.append(frame);
  connect(frame, &QObject::destroyed, this, [this, frame] { frames_.removeAll(frame); });
  return frame;
}

void FormRuntime::setMasterTable(const QString& tableName, const QString& modelName, const QString& recordName) {
  delete master_;
  recordName_ = recordName.isEmpty() ? QStringLiteral("record") : recordName;
  master_ = new MasterView(tableName, modelName, this);
  if (!recordKeys_) recordKeys_ = new RecordKeys(form_, page_, this);
  connect(master_, &MasterView::moved, this, &FormRuntime::showMasterRecord);
  connect(master_, &MasterView::refused, this,
          [this] { msgNotice(QStringLiteral("ERROR"), refusalText(master_->lastError())); });
}

// The order matters: objects, frames and field boxes must have their scaled places before
// settleEditAreas compares them, and the window is sized last, from the scaled page.
void FormRuntime::layOut() {
  const double zoom = formZoom();
  if (!adopted_) {
    // Done once, before the first scaling. Adopting again later would record geometry that is
    // already zoomed as if it were the design.
    adopted_ = true;
    adoptModuleWidgets();
  }
  page_->setFixedSize(scaledRect(QRect(QPoint(0, 0), pageDesign_), zoom).size());
  for (const PlacedObject& object : placed_) {
    if (!object.widget) continue;
    object.widget->setGeometry(scaledRect(object.design, zoom));
    if (object.font) object.widget->setFont(formFont(*object.font, zoom));
  }
  for (TableFrame* frame : frames_) frame->layOut(zoom);
  for (FieldBox* box : fields_) box->layOut(zoom);
  settleEditAreas();
  if (subWindow_ && !subWindow_->isMaximized() && subWindow_->widget() && subWindow_->mdiArea()) {
    // The window takes the page's size as far as the form area has room; beyond that
    // the page scrolls in it.
    const QSize decoration = subWindow_->size() - subWindow_->widget()->size();
    // A page of 640 by 400 with a decoration of 8 by 32 asks for 648 by 432; in an area 600 wide
    // and 500 high the window gets 600 by 432.
    subWindow_->resize((page_->size() + decoration).boundedTo(subWindow_->mdiArea()->viewport()->size()));
    keepInArea();
  }
}

void FormRuntime::keepInArea() {
  const QSize room = subWindow_->mdiArea()->viewport()->size();
  QPoint place = subWindow_->pos();
  // With room for 800 and a window 300 wide, x may be 0 to 500, so 600 becomes 500. A window wider
  // than the area gets an upper limit of 0 and starts at the left edge.
  place.setX(qBound(0, place.x(), qMax(0, room.width() - subWindow_->width())));
  place.setY(qBound(0, place.y(), qMax(0, room.height() - subWindow_->height())));
  subWindow_->move(place);
}

// Takes in widgets that a module put on the page without place(), so that they scale with the
// rest. Only direct children are taken, as nested ones move with their parent. Having no recorded
// font, they keep their own.
void FormRuntime::adoptModuleWidgets() {
  const QList<QWidget*> children = page_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    const bool known = std::any_of(placed_.cbegin(), placed_.cend(),
                                   [child](const PlacedObject& object) { return object.widget == child; }) ||
                       qobject_cast<FieldBox*>(child) || qobject_cast<TableFrame*>(child);
    if (!known) placed_.append({child, child->geometry(), std::nullopt, false});
  }
}

// Fits each field's edit area around the texts, buttons, frames and field labels near it. All
// rectangles are compared in page coordinates, while a box reports its own parts relative to
// itself: an edit area at (60, 0) in a box at (100, 50) is compared at (160, 50) and translated
// back afterwards.
void FormRuntime::settleEditAreas() {
  // One pixel between an edit area's frame and what it gives way to, at any zoom.
  constexpr int kGap = 1;
  QList<QRect> obstacles;
  for (const PlacedObject& object : placed_) {
    if (!object.widget || object.background || object.widget->isHidden()) continue;
    auto* label = qobject_cast<QLabel*>(object.widget.data());
    obstacles.append(label ? labelTextRect(*label) : object.widget->geometry());
  }
  for (TableFrame* frame : frames_) obstacles.append(frame->geometry());
  for (FieldBox* box : fields_) {
    const QRect label = box->labelArea();
    if (label.isValid()) obstacles.append(label.translated(box->pos()));
  }
  // Each settled area becomes an obstacle for the fields after it, so the order in which fields
  // were added decides which of two overlapping ones gives way.
  for (FieldBox* box : fields_) {
    const QRect kept = giveWay(box->editArea().translated(box->pos()), obstacles, kGap);
    box->setEditArea(kept.translated(-box->pos()));
    obstacles.append(kept);
  }
}

FieldBox* FormRuntime::field(const QString& name) const {
  for (FieldBox* box : fields_) {
    if (box->objectName().compare(name, Qt::CaseInsensitive) == 0) return box;
  }
  return nullptr;
}

TableFrame* FormRuntime::frame(const QString& name) const {
  for (TableFrame* frame : frames_) {
    if (frame->objectName().compare(name, Qt::CaseInsensitive) == 0) return frame;
  }
  return nullptr;
}

QWidget* FormRuntime::findObject(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  // An exact match wins, so two names that differ only in case can still be told apart; otherwise
  // the first match without regard to case is taken.
  if (QWidget* exact = page_->findChild<QWidget*>(name)) return exact;
  const QList<QWidget*> all = page_->findChildren<QWidget*>();
  for (QWidget* widget : all) {
    if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0) return widget;
  }
  return nullptr;
}

// The outermost window, so that a caller disabling or raising it acts on the whole frame, not just
// on the scroll area within.
QWidget* FormRuntime::window() const {
  if (subWindow_) return subWindow_;
  return window_;
}

Form* FormRuntime::runningForm() {
  QList<QPointer<Form>>& stack = handlerStack();
  for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}

// Runs a handler with its form on top of the stack, so that a form shown meanwhile knows its
// opener and a wait knows its caller. Exceptions end here, since they must not pass through Qt's
// event loop.
void FormRuntime::dispatch(const std::function<void()>& handler) {
  handlerStack().append(form_);
  try {
    handler();
  } catch (const std::exception& error) {
    qWarning("%s: a handler failed: %s", qPrintable(form_->fileName()), error.what());
  } catch (...) {
    qWarning("%s: a handler failed", qPrintable(form_->fileName()));
  }
  // Uses only the shared stack, no member, because the handler may have destroyed this form.
  // Nested dispatches end in reverse order, so the last entry is the one added above.
  handlerStack().removeLast();
}

void FormRuntime::openDataModel() {
  // A catalogue table that is missing or damaged is said once, by name and reason:
  // what its header shows before the form shows nothing of it, a full check's
  // verdict of damage when it comes (the form does not wait for every page to be
  // read).
  QStringList tables;
  if (master_) tables << master_->tableName();
  for (TableFrame* frame : frames_) tables << frame->design().table;
  TableHealth::checkInBackground(tables);
  if (master_) {
    // A deletion that a crash interrupted is finished before anything is shown.
    const bool linked = std::any_of(frames_.cbegin(), frames_.cend(),
                                    [](const TableFrame* frame) { return !frame->design().linkField.isEmpty(); });
    Status ignored;
    // The outcome is dropped on purpose of the flow here: the tables are opened whether or not the
    // finishing succeeded.
    if (linked) LinkedDelete::finishInterrupted(master_->tableName(), &ignored);
    master_->open();
    for (FieldBox* box : fields_) {
      const QString bound = box->design().boundField;
      if (bound.isEmpty()) continue;
      box->setMaxChars(master_->maxChars(bound));
      const int index = master_->structure().fieldIndex(bound);
      // A bound name the table does not have gives no valid index, and the field then counts as
      // text.
      box->setNumeric(index >= 0 && master_->structure().fields[index].type != FieldType::Alpha);
    }
  }
  for (TableFrame* frame : frames_) frame->openTable();
  showMasterRecord();
}

void FormRuntime::showMasterRecord() {
  emit recordStateChanged();
  const bool hasRecord = master_ && master_->hasRecord();
  for (FieldBox* box : fields_) {
    const FieldSpec& design = box->design();
    if (design.computed == FieldSpec::Computed::RecordNumber) {
      box->showText(hasRecord ? QString::number(master_->position()) : QString());
    } else if (design.computed == FieldSpec::Computed::RecordCount) {
      box->showText(master_ ? QString::number(master_->count()) : QStringLiteral("0"));
    } else if (!design.boundField.isEmpty()) {
      box->showText(master_ ? shownFieldText(design, master_->text(design.boundField)) : QString());
      box->setEditable(editMode_ && hasRecord);
    }
  }
  if (!master_) return;
  noteStoredDate(hasRecord ? storedDateNotice(master_->structure(), master_->record()) : QString());
  for (TableFrame* frame : frames_) {
    const QString link = frame->design().linkField;
    if (link.isEmpty()) continue;
    frame->frameModel()->setLinkValue(hasRecord ? master_->value(link) : QVariant());
  }
}

void FormRuntime::fillDataSources() {
  for (FieldBox* box : fields_) {
    // Lists whose own open handler set a source were filled by it already.
    if (!box->design().listOpen && !box->dataSource().isEmpty()) FormObject(box).setDataSource(box->dataSource());
  }
}

bool FormRuntime::show() {
  // A form is shown once in its life; a closed one is not reopened, and FormHandle::open makes a
  // new one instead.
  if (state_ != State::Built) return false;
  // Before the form area moves the keyboard: showing a window over a maximised one
  // restores that one, which passes its keyboard on to its next widget.
  if (Form* opener = runningForm()) opener->runtime()->keepFocusForReturn();
  layOut();
  window_ = new FormWindow(this);
  window_->setWidget(page_);
  if (title_.isEmpty()) title_ = form_->fileName();
  FormHost* host = formHost();
  QMdiArea* area = host ? host->formArea() : nullptr;
  if (area) {
    subWindow_ = area->addSubWindow(window_);
    subWindow_->setAttribute(Qt::WA_DeleteOnClose);
    subWindow_->setWindowTitle(title_);
    subWindow_->resize(subWindow_->sizeHint().expandedTo(page_->size() + QSize(8, 32)));
    subWindow_->show();
    // The area cascades new windows; keep this one inside it where it fits.
    keepInArea();
    area->setActiveSubWindow(subWindow_);
  } else {
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(title_);
    window_->resize(page_->size());
    window_->show();
  }
  // Set before any handler runs, since buttons, handles and the checks below all ask isOpen().
  state_ = State::Open;
  opener_ = runningForm();
  openList().append(form_);
  openDataModel();
  QPointer<Form> self = form_;
  for (FormObserver* observer : observers()) observer->formOpened(*form_);
  // Objects' own open handlers first, each passed on to the form's open.
  for (FieldBox* box : QList<FieldBox*>(fields_)) {
    // A handler may close or even destroy the form, so this is asked again after each one. The
    // self test must come first, because isOpen() would read a destroyed runtime. The result is
    // still true, as the form was shown.
    if (!self || !isOpen()) return true;
    if (box->design().listOpen) {
      const std::function<void(FormObject&)> listOpen = box->design().listOpen;
      dispatch([box, listOpen] {
        FormObject object(box);
        listOpen(object);
      });
      if (!self || !isOpen()) return true;
      const QString name = box->objectName();
      dispatch([this, name] { form_->open(Event(name)); });
    }
  }
  if (!self || !isOpen()) return true;
  // Runs between the lists' own handlers and the form's open handler, so the latter finds the
  // lists filled.
  fillDataSources();
  dispatch([this] { form_->open(Event()); });
  if (!self || !isOpen()) return true;
  dispatch([this] { form_->arrive(Event()); });
  return true;
}

bool FormRuntime::close() {
  if (state_ != State::Open) return false;
  // Keeps a close() called from within the close handler, or while rows are being posted, from
  // starting a second round: it returns false. A refused post sets the state back to Open and the
  // form goes on as before.
  state_ = State::Closing;
  if (!postPending(true, false)) {
    state_ = State::Open;
    return false;
  }
  QPointer<Form> self = form_;
  dispatch([this] { form_->close(Event()); });
  if (!self) return true;
  // Must come before the window is closed, or FormWindow::closeEvent would refuse the event and
  // queue another close().
  state_ = State::Closed;
  emit recordStateChanged();
  openList().removeAll(form_);
  for (FormObserver* observer : observers()) observer->formClosed(*form_);
  if (subWindow_) {
    QMdiArea* area = subWindow_->mdiArea();
    // Asked before closing, as the area picks another window once this one goes. No current window
    // at all counts as being in front.
    const bool inFront = area && (!area->currentSubWindow() || area->currentSubWindow() == subWindow_);
    // With WA_DeleteOnClose the window is deleted later, from the event loop, so
    // handBackActivation can still ask it for its area.
    subWindow_->close();
    if (inFront) handBackActivation();
  } else if (window_) {
    window_->close();
  }
  // Comes after the front has been handed back, so a waiting handler resumes with the right form
  // in front. It only asks the nested loop to quit; the lines below run before wait() returns.
  emit closed();
  // Not deleted at once, because the call may come from one of this form's own handlers, which
  // still has to return.
  form_->deleteLater();
  return true;
}

// May be called before the form is shown: the mode is kept, and showMasterRecord applies it again
// when the tables open.
bool FormRuntime::edit() {
  if (state_ == State::Closed) return false;
  editMode_ = true;
  for (TableFrame* frame : frames_) frame->setEditMode(true);
  showMasterRecord();
  return true;
}

void FormRuntime::maximize() {
  if (subWindow_) {
    subWindow_->showMaximized();
  } else if (window_) {
    window_->showMaximized();
  }
}

// Before show() the title is only stored; show() puts it on the window, or the file name when none
// was set.
void FormRuntime::setTitle(const QString& title) {
  title_ = title;
  if (subWindow_) subWindow_->setWindowTitle(title);
  if (window_ && !subWindow_) window_->setWindowTitle(title);
}

// activate() may bring an awaited form to the front instead, yet observers are told of this one,
// the form that was asked for.
void FormRuntime::bringForward() {
  activate();
  for (FormObserver* observer : observers()) observer->formBroughtForward(*form_);
}

bool FormRuntime::postPending(bool closing, bool detailsOnly) {
  for (TableFrame* frame : frames_) {
    if (detailsOnly && frame->design().linkField.isEmpty()) continue;
    if (!frame->postPending(closing)) return false;
  }
  if (!master_ || postOrAsk(*master_, closing)) return true;
  // Back into the field whose text was refused, to put it right or drop it with Esc.
  if (FieldBox* box = field(master_->refusedField()); box && box->editor() && box->isVisible())
    box->editor()->setFocus(Qt::OtherFocusReason);
  return false;
}

void FormRuntime::noteStoredDate(const QString& notice) {
  if (notice == storedDateNotice_) return;
  message(notice);  // "" clears what this form said of the record before
  storedDateNotice_ = notice;
}

bool FormRuntime::canDeleteMasterRecord() const {
  QWidget* shown = window();
  // A disabled window means that a handler of this form waits for another form, so no deletion may
  // start meanwhile.
  return isOpen() && editMode_ && master_ && master_->isOpen() && master_->hasRecord() &&
         !(shown && !shown->isEnabled());
}

// The qualifier is needed: inside the class the plain name finds this member, which takes no
// argument.
bool FormRuntime::deleteMasterRecord() { return host::deleteMasterRecord(*this); }

// Linked rows must be posted before the move, because the moved signal leads to showMasterRecord,
// which gives their frames a new link value. A refused row leaves the master where it is.
bool FormRuntime::moveMaster(const std::function<bool(MasterView&)>& move) {
  if (!master_ || !isOpen()) return false;
  if (!postPending(false, true)) return false;
  return move(*master_);
}

bool FormRuntime::postRecord() { return isOpen() && postPending(false, true); }

// Drops pending rows in all frames, linked or not, and then the master's change. The result tells
// whether anything was dropped.
bool FormRuntime::cancelChange() {
  if (!isOpen()) return false;
  bool dropped = false;
  for (TableFrame* frame : frames_) {
    if (!frame->frameModel()->hasPendingRow()) continue;
    frame->dropPending();
    dropped = true;
  }
  if (master_) {
    // Asked before cancel(), which ends the pending change this looks for.
    dropped = dropped || master_->hasPending();
    master_->cancel();  // also read afresh when nothing was typed
  }
  return dropped;
}

}  // namespace host
