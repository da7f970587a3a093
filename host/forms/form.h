#pragma once
// Form: the base class of every form module. A form is one page of objects placed at
// given positions (geometry.h), each object that code addresses carrying its name as
// its Qt object name. Handlers are the subclass's member functions: the page's open,
// arrive and close are virtual; a button's pushButton is the function given to
// addButton.
//
// Lifecycle: the registry makes a form by file name (formregistry.h), the host shows
// it as a child window of its main window, calls open() (objects' own open handlers
// first, each passed on to the form's open with the object's name), then arrive().
// close() posts a pending change, runs the close handler, and ends the form; so does
// the window's close command. The host deletes the form after it closed.
//
// Data model: a form may bind a master table (setMasterTable) whose current record
// its bound fields show, and table frames, either over a whole table or linked to
// the master by a field ("ID" to "ID"). The form's view of the master keeps only the
// current record and a position map; it reads through the table engine. In edit mode
// the master's record can be deleted with the linked frames' rows that belong to it
// (FormRuntime::deleteMasterRecord: the host's Edit menu and Ctrl+Delete).

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "host/forms/event.h"
#include "host/forms/formobject.h"
#include "host/forms/geometry.h"
#include "host/tables/tcursor.h"

class QWidget;

namespace host {

class FormRuntime;

struct FontSpec {
  QString family = QStringLiteral("Arial");
  int points = 10;
  bool bold = false;
};

// A field object on the page: a label and an edit area in one box.
struct FieldSpec {
  QString name;        // object name; for a bound field the field's name
  QString label;       // "" for none
  QRect rect;          // the whole box (label and edit area), pixels
  QString boundField;  // master-table field it shows, "" for an unbound field
  enum class Computed { None, RecordNumber, RecordCount } computed = Computed::None;
  QString picture;         // "*!", "{##}", "{####}" or ""
  bool multiline = false;  // edit area several lines high
  bool readOnly = false;   // display only
  bool labelAbove = false;
  int labelWidth = -1;  // pixels; -1: as wide as the label text
  FontSpec labelFont{QStringLiteral("Arial"), 9, false};
  FontSpec valueFont{QStringLiteral("Arial"), 10, false};
  QString displayFormat;  // "ID Number", "MonthDay", "Integer" or ""
  bool pickList = false;  // a drop-down list of entries (setDataSource fills it)
  QStringList entries;    // entries stored with a pick list
  // A field of the list's table shown beside each entry in the open list ("DC  Dow
  // Corning" for "ManuName"); picking an entry still sets the entry alone ("DC").
  QString pickNameField;
  // The list's own open handler, run when the form opens, before the form's open.
  std::function<void(FormObject&)> listOpen;
};

struct ColumnSpec {
  QString field;    // table field the column shows and edits
  QString header;   // header text; may hold "\n"
  int width = 0;    // pixels
  QString picture;  // "*!" or ""
};

// A table frame (grid) bound to a table. In edit mode the user changes, adds and
// deletes rows in place; a row is posted when the user leaves it and when the form
// closes; a refused row shows the reason and keeps the user's text.
struct TableFrameSpec {
  QString name;   // "ITEMTYPE", "TAVOMANU"
  QString table;  // "ITEMTYPE.DB"
  QList<ColumnSpec> columns;
  QRect rect;
  int headerHeight = 0;
  int rowHeight = 0;
  QString linkField;  // detail field linked to the master's field of the same name ("ID"); "" for the whole table
  FontSpec font;
  // What one row is called where the user is told about the rows ("keyword"); the
  // frame's name when "".
  QString entryName;
  // Asked before the user deletes a row, with the row's values by field name (as
  // stored); false keeps the row (the function has told the user why, or asked him).
  std::function<bool(const QVariantMap& row)> beforeDelete;
  // A pick list for the first column's cells: the column "[Table.Field]" whose values
  // the cell's editor offers as the user types (all of them in an empty cell), each
  // with pickNameField's value beside it ("DC  Dow Corning"); picking one puts the
  // value alone into the cell. "" for none.
  QString pickSource;
  QString pickNameField;
};

class Form : public QObject {
  Q_OBJECT
 public:
  explicit Form(const QString& fileName, QObject* parent = nullptr);
  ~Form() override;

  QString fileName() const { return fileName_; }

  // ---- handlers, overridden by forms ----
  virtual void open(const Event& event);
  virtual void arrive(const Event& event);
  virtual void close(const Event& event);

  // ---- building the page (call from the subclass's constructor) ----
  void setPage(QSize size, QColor colour);
  QWidget* addBox(const QString& name, QRect rect, QColor colour);
  QWidget* addText(const QString& text, QRect rect, FontSpec font = {});
  QWidget* addButton(const QString& name, const QString& caption, QRect rect, std::function<void()> pushButton,
                     FontSpec font = {});
  QWidget* addField(const FieldSpec& design);
  QWidget* addTableFrame(const TableFrameSpec& design);
  // The master table of the data model (opened when the form opens) and its name in
  // the data model ("TavoMain"); fields with boundField show its current record.
  // recordName is what one of its records is called where the user is told about
  // one ("document"); "record" when "".
  void setMasterTable(const QString& tableName, const QString& dataModelName, const QString& recordName = {});
  // A lookup table linked in the data model only (shown and read by nothing).
  void addLinkedTable(const QString& tableName);

  // ---- operations on the own form ----
  // Posts a pending change, runs close(event), ends the form. When the pending row or
  // record is refused, the user is asked whether to drop it and close; False, with
  // the form still open and what the user typed on screen, when he keeps it.
  bool close();
  // Posts the change of the shown record and the rows being typed in its detail
  // frames, as a move off the record would. False when one is refused and the user
  // keeps it (he has been told why).
  bool postRecord();
  // Withdraws every change not yet posted (the record's fields and the rows being
  // typed), frees their locks and reads the record afresh as it now stands (Esc,
  // Edit > Cancel Change). False when nothing was pending.
  bool cancelChange();
  bool edit();  // edit mode: bound fields and table frames can be changed
  bool isEdit() const;
  void maximize();
  // The title of the form's window; a form that sets none is titled by its file name.
  void setTitle(const QString& title);
  QString title() const;
  bool home();
  bool end();
  bool nextRecord();
  bool priorRecord();
  bool moveToRecNo(qint64 position);  // position in the view, from 1
  // Record number in the view's table as a whole (tCursor::recNo of an unfiltered
  // cursor). When the view's filter hides that record, the view drops its filter so
  // the record can be shown.
  bool moveToRecord(qint64 recordNumber);
  // The view of data-model table `tableName` takes the cursor's filter and record.
  bool dmResync(const QString& tableName, tCursor& cursor);

  // Named objects of this form; an invalid FormObject when no object has the name.
  FormObject object(const QString& name);
  QVariant value(const QString& name);
  bool setValue(const QString& name, const QVariant& value);

  QWidget* page() const;
  FormRuntime* runtime() const { return runtime_.get(); }

 private:
  QString fileName_;
  std::unique_ptr<FormRuntime> runtime_;
};

}  // namespace host
