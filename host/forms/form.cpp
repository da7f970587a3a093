/*
 * Gives form modules their interface and passes nearly all of the work to the FormRuntime that
 * each form owns. Page building, editing and closing are plain calls to it, while record moves are
 * handed over as small functions to run on the master view. Objects are looked up by name at each
 * access.
 */
#include "host/forms/form.h"

#include "host/forms/formruntime.h"
#include "host/forms/masterview.h"
#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"

namespace host {

// The runtime is created before a subclass's constructor body runs, so that body can already add
// objects to the page.
Form::Form(const QString& fileName, QObject* parent)
    : QObject(parent), fileName_(fileName), runtime_(std::make_unique<FormRuntime>(this)) {
  setObjectName(fileName);
}

// Defined here rather than in the header because unique_ptr needs the complete FormRuntime type to
// delete it.
Form::~Form() = default;

// The default handlers do nothing, so a form overrides just the ones it needs.
void Form::open(const Event&) {}
void Form::arrive(const Event&) {}
void Form::close(const Event&) {}

void Form::setPage(QSize size, QColor colour) { runtime_->setPage(size, colour); }
QWidget* Form::addBox(const QString& name, QRect rect, QColor colour) { return runtime_->addBox(name, rect, colour); }
QWidget* Form::addText(const QString& text, QRect rect, FontSpec font) { return runtime_->addText(text, rect, font); }
QWidget* Form::addButton(const QString& name, const QString& caption, QRect rect, std::function<void()> pushButton,
                         FontSpec font) {
  return runtime_->addButton(name, caption, rect, std::move(pushButton), font);
}
QWidget* Form::addField(const FieldSpec& design) { return runtime_->addField(design); }
QWidget* Form::addTableFrame(const TableFrameSpec& design) { return runtime_->addTableFrame(design); }
void Form::setMasterTable(const QString& tableName, const QString& dataModelName, const QString& recordName) {
  runtime_->setMasterTable(tableName, dataModelName, recordName);
}
void Form::addLinkedTable(const QString& tableName) { runtime_->addLinkedTable(tableName); }

// A subclass that overrides close(const Event&) hides this overload by name and has to write
// Form::close() to reach it.
bool Form::close() { return runtime_->close(); }
bool Form::postRecord() { return runtime_->postRecord(); }
bool Form::cancelChange() { return runtime_->cancelChange(); }
bool Form::edit() { return runtime_->edit(); }
bool Form::isEdit() const { return runtime_->isEdit(); }
void Form::maximize() { runtime_->maximize(); }
void Form::setTitle(const QString& title) { runtime_->setTitle(title); }
QString Form::title() const { return runtime_->title(); }

// This and the moves below never touch the master view directly. Each gives moveMaster() its step,
// so whatever the runtime does around a move applies to them all alike.
bool Form::home() {
  return runtime_->moveMaster([](MasterView& view) { return view.home(); });
}
bool Form::end() {
  return runtime_->moveMaster([](MasterView& view) { return view.end(); });
}
bool Form::nextRecord() {
  return runtime_->moveMaster([](MasterView& view) { return view.nextRecord(); });
}
bool Form::priorRecord() {
  return runtime_->moveMaster([](MasterView& view) { return view.priorRecord(); });
}
bool Form::moveToRecNo(qint64 position) {
  return runtime_->moveMaster([position](MasterView& view) { return view.moveToPosition(position); });
}
bool Form::moveToRecord(qint64 recordNumber) {
  return runtime_->moveMaster([recordNumber](MasterView& view) { return view.moveToRecordNumber(recordNumber); });
}

// Only the master table can be resynchronized. Without a master, or with a name it does not answer
// to, the result is false and the cursor is not used.
bool Form::dmResync(const QString& tableName, tCursor& cursor) {
  MasterView* master = runtime_->master();
  if (master && master->answersTo(tableName)) {
    // The step holds the caller's cursor by reference, so it must run before this call returns and
    // must not be stored.
    return runtime_->moveMaster([&cursor](MasterView& view) { return view.resync(cursor); });
  }
  return false;
}

// The lookup is repeated on each call, and value() and setValue() go through it too; code that
// uses one object many times can keep the FormObject.
FormObject Form::object(const QString& name) { return FormObject(runtime_->findObject(name)); }

QVariant Form::value(const QString& name) { return object(name).value(); }

bool Form::setValue(const QString& name, const QVariant& value) {
  FormObject target = object(name);
  return target.setValue(value);
}

QWidget* Form::page() const { return runtime_->page(); }

}  // namespace host
