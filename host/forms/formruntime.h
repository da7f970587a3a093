#pragma once
// FormRuntime: everything a Form is made of at run time, internal to the host: the
// page and its objects, the form's window in the host, the data model (master view
// and table frames), edit mode, and the lifecycle (show, handlers, close).
//
// Handlers run through dispatch(), which keeps the stack of forms whose handlers
// are running (so wait() knows which form waits) and keeps exceptions from
// escaping into the event loop.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

#include "host/forms/form.h"

class QMdiSubWindow;

namespace host {

class FieldBox;
class MasterView;
class TableFrame;
class FormRuntime;

// The form's window contents: the page in a scroll area. Its close command asks the
// form to close, which may refuse (a pending row the table refuses). Esc that no
// object of the page takes for itself withdraws the form's pending change.
class FormWindow : public QScrollArea {
 public:
  explicit FormWindow(FormRuntime* runtime);
  FormRuntime* runtime() const { return runtime_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FormRuntime* runtime_;
};

class FormRuntime : public QObject {
  Q_OBJECT
 public:
  explicit FormRuntime(Form* form);
  ~FormRuntime() override;

  Form* form() const { return form_; }
  QWidget* page() const { return page_.data(); }

  void setPage(QSize size, QColor colour);
  QWidget* addBox(const QString& name, QRect rect, QColor colour);
  QWidget* addText(const QString& text, QRect rect, const FontSpec& font);
  QWidget* addButton(const QString& name, const QString& caption, QRect rect, std::function<void()> pushButton,
                     const FontSpec& font);
  QWidget* addField(const FieldSpec& design);
  QWidget* addTableFrame(const TableFrameSpec& design);
  void setMasterTable(const QString& tableName, const QString& modelName, const QString& recordName);
  QString recordName() const { return recordName_; }
  // Places the page and every object on it at the host's zoom (zoom.h): the design's
  // places, sizes and fonts scaled, and each field's edit area cut back where it would
  // run under another object (pagelayout.h). A window that is not maximised takes the
  // page's new size.
  void layOut();
  void addLinkedTable(const QString& tableName) { linkedTables_.append(tableName); }

  // Shows the form in the host, opens its data model and runs its open and arrive
  // handlers. False when it is open already.
  bool show();
  // Posts what is pending, runs the close handler, ends the form. A pending row or
  // record that is refused asks whether to drop it; false (the form stays open)
  // when the user keeps it, or the form is not open.
  bool close();
  // Posts the detail frames' pending rows and the master's change (Form::postRecord).
  bool postRecord();
  // Drops every pending row and the master's change (Form::cancelChange).
  bool cancelChange();
  bool isOpen() const { return state_ == State::Open; }
  bool isClosed() const { return state_ == State::Closed; }

  bool edit();
  bool isEdit() const { return editMode_; }
  void maximize();
  void setTitle(const QString& title);
  QString title() const { return title_; }
  // A second open into the form's handle: the form comes to the front (activate())
  // and the observers hear of it.
  void bringForward();
  // Makes the form the one the user works in: its window comes to the front and takes
  // the keyboard. A form that waits for another hands this on to the form it waits
  // for, since only that one takes input (formactivation.cpp).
  void activate();
  // The form whose handler opened this one; nullptr when a script, the driver or the
  // user did. When this form closes while in front, the front goes back to it, and
  // the keyboard to the widget that had it when this form opened.
  Form* opener() const { return opener_.data(); }
  // The form one of this form's handlers waits for (FormHandle::wait); nullptr ends it.
  void setAwaited(Form* awaited) { awaited_ = awaited; }

  MasterView* master() const { return master_; }
  // Posts the linked frames' pending rows and then moves the master.
  bool moveMaster(const std::function<bool(MasterView&)>& move);
  // Go to Document: moves the master view to the record whose first field (its key,
  // "ID") holds the value typed, posting what is pending first, as any move does.
  // Only the records the view shows are reached. False with what to tell the user in
  // *reason: the text is no value of that field, no record holds it, or the view's
  // filter leaves it out (said so, with the number shown); "" when a refused post
  // was told already.
  bool goToRecord(const QString& typed, QString* reason);
  // The name of the field goToRecord reads ("ID"); "" when the form has no master.
  QString goToField() const;
  // True while the form is open in edit mode, takes input and its master view stands
  // on a record: deleteMasterRecord() can then be asked for.
  bool canDeleteMasterRecord() const;
  // Asks the user, and on Yes deletes the master's record with the linked frames'
  // rows that belong to it (masterdeletion.h). True when it was deleted.
  bool deleteMasterRecord();

  FieldBox* field(const QString& name) const;
  TableFrame* frame(const QString& name) const;
  QList<TableFrame*> frames() const { return frames_; }
  QWidget* findObject(const QString& name) const;

  // The widget that stands for the form in the host: its child window (or its own
  // window without a host). It is disabled while one of the form's handlers waits.
  QWidget* window() const;

  void dispatch(const std::function<void()>& handler);
  // The form whose handler is running now (innermost); nullptr outside handlers.
  static Form* runningForm();

 signals:
  void closed();
  // The master's record shown, edit mode or the form's state changed (what
  // canDeleteMasterRecord() says may have).
  void recordStateChanged();

 private:
  enum class State { Built, Open, Closing, Closed };
  bool postPending(bool closing, bool detailsOnly);
  // A box, text, button or a widget of the module's own, with its design at 100 %.
  struct PlacedObject {
    QPointer<QWidget> widget;
    QRect design;
    std::optional<FontSpec> font;
    bool background = false;  // a box: objects stand on it, nothing gives way to it
  };
  void place(QWidget* widget, QRect rect, std::optional<FontSpec> font, bool background);
  // Widgets a module put on the page itself take their geometry then as their design.
  void adoptModuleWidgets();
  void settleEditAreas();
  // Moves the child window back inside the form area where it fits.
  void keepInArea();
  // After this form's window, in front, closed: the front goes back to the opener if
  // it is open, else to the form in front before this one.
  void handBackActivation();
  // Keeps the widget of this form that has the keyboard (as a form it opens comes in
  // front), to give it back when this form comes to the front again.
  void keepFocusForReturn();
  void openDataModel();
  void showMasterRecord();
  // Says on the status line that the record shown holds a date that cannot exist
  // (notice), or clears what it said when the record shown does not.
  void noteStoredDate(const QString& notice);
  void fillDataSources();

  Form* form_;
  QPointer<QWidget> page_;  // owned by the window once shown
  QPointer<FormWindow> window_;
  QPointer<QMdiSubWindow> subWindow_;
  State state_ = State::Built;
  bool editMode_ = false;
  QString title_;
  MasterView* master_ = nullptr;
  QString recordName_;
  QStringList linkedTables_;
  QList<FieldBox*> fields_;
  QList<TableFrame*> frames_;
  QList<std::pair<QPointer<QWidget>, std::function<void()>>> buttons_;
  QSize pageDesign_;
  QList<PlacedObject> placed_;
  QObject* recordKeys_ = nullptr;  // the master's keys (recordkeys.h)
  QPointer<Form> opener_;
  QPointer<Form> awaited_;
  QPointer<QWidget> returnFocus_;
  bool adopted_ = false;
  QString storedDateNotice_;
};

}  // namespace host
