#include "app/driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>

#include "app/findanywhere.h"
#include "app/mainwindow.h"
#include "app/scriptline.h"
#include "host/forms/fieldbox.h"
#include "host/forms/form.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
#include "host/forms/fulltextlistwindow.h"
#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "host/forms/zoom.h"
#include "host/tables/tcursor.h"

namespace {

// isVisibleTo() asks whether the widget would show if its window did, so a window not yet shown
// still counts. The policy is tested by its tab bit: Qt::StrongFocus passes, Qt::ClickFocus alone
// does not.
bool takesFocus(QWidget* widget) {
  return widget->isEnabled() && widget->isVisibleTo(widget->window()) && (widget->focusPolicy() & Qt::TabFocus);
}

// Gives the focus to widget, or to the first widget inside it that takes the focus,
// as the user's click on it would.
void focusInto(QWidget* widget) {
  QWidget* target = takesFocus(widget) ? widget : nullptr;
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    if (target) break;
    if (takesFocus(child)) target = child;
  }
  // With nothing inside that takes the focus, the focus stays where it was.
  if (target) target->setFocus(Qt::MouseFocusReason);
}

// The widget of the page that has the keyboard focus; when none has it yet, the
// first in the tab order, which a window gives the focus to when it is activated.
QWidget* focusedIn(QWidget* page) {
  QWidget* focus = QApplication::focusWidget();
  // The application's focus may lie in another window, such as a dialog; it counts here only when
  // it is inside the page. Otherwise the page's own remembered focus widget is used.
  if (focus && (focus == page || page->isAncestorOf(focus))) return focus;
  focus = page->focusWidget();
  if (!focus) {
    // The focus chain is a ring through the whole window, so the walk ends on coming back to page,
    // and widgets outside the page are passed over.
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page; widget = widget->nextInFocusChain()) {
      if (page->isAncestorOf(widget) && takesFocus(widget)) {
        focus = widget;
        break;
      }
    }
  }
  if (!focus) return page;
  focus->setFocus(Qt::TabFocusReason);
  return focus;
}

// The action or shortcut that the key combination triggers in the window of widget,
// as the window system's shortcut map would find it: enabled, visible to the user
// and in context. Null when none does.
QObject* shortcutFor(QWidget* widget, const QKeySequence& sequence) {
  QWidget* window = widget->window();
  // The widget's own window is searched before the outer one, and actions before QShortcuts within
  // each, so a form's key wins over the same key in the main window.
  QList<QWidget*> scopes{window};
  // The forms sit inside the host's main window; its menus and tool bar belong to it.
  if (QWidget* outer = window->parentWidget()) scopes.append(outer->window());
  for (QWidget* scope : scopes) {
    QList<QAction*> actions = scope->findChildren<QAction*>();
    // findChildren() gives the actions owned by something inside the scope; actions() adds those
    // attached to the scope but owned elsewhere. An action met twice does no harm, as the first
    // match is returned.
    actions += scope->actions();
    for (QAction* action : actions) {
      if (!action->isEnabled() || !action->shortcuts().contains(sequence)) continue;
      if (action->shortcutContext() == Qt::WidgetShortcut) {
        if (!action->associatedObjects().contains(widget)) continue;
      } else if (action->shortcutContext() == Qt::WidgetWithChildrenShortcut) {
        bool inScope = false;
        // With this context the key works when an owner is the widget itself or encloses it; one
        // such owner among several is enough.
        for (QObject* owner : action->associatedObjects()) {
          auto* ownerWidget = qobject_cast<QWidget*>(owner);
          if (ownerWidget && (ownerWidget == widget || ownerWidget->isAncestorOf(widget))) inScope = true;
        }
        if (!inScope) continue;
      }
      return action;
    }
    for (QShortcut* shortcut : scope->findChildren<QShortcut*>()) {
      if (!shortcut->isEnabled() || !shortcut->keys().contains(sequence)) continue;
      auto* owner = qobject_cast<QWidget*>(shortcut->parent());
      // The search through the outer window also reaches shortcuts that belong to other windows
      // below it. Such a shortcut is skipped unless it is application-wide or its owner is or
      // encloses the widget.
      if (shortcut->context() != Qt::ApplicationShortcut && owner && owner->window() != scope &&
          !(owner == widget || owner->isAncestorOf(widget)))
        continue;
      if (shortcut->context() == Qt::WidgetShortcut && owner != widget) continue;
      if (shortcut->context() == Qt::WidgetWithChildrenShortcut && owner &&
          !(owner == widget || owner->isAncestorOf(widget)))
        continue;
      return shortcut;
    }
  }
  return nullptr;
}

// The rows of Find Anywhere's list that `find` prints.
constexpr int kFoundRowsShown = 10;

// A passage as rich text, with its marked words in [brackets], as plain text.
QString markedPassage(QString html) {
  html.replace(QStringLiteral("<b>"), QStringLiteral("[")).replace(QStringLiteral("</b>"), QStringLiteral("]"));
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

}  // namespace

Driver::Driver(QTextStream& out) : sink_(out) {}

// The host holds pointers to this object and its sink, so both are withdrawn before they die. The
// sink is reset only if it is still this one, to leave alone another that was set since.
Driver::~Driver() {
  host::removeFormObserver(this);
  if (&host::messageSink() == &sink_) host::setMessageSink(nullptr);
}

int Driver::run(const QStringList& lines) {
  commands_.clear();
  for (int i = 0; i < lines.size(); ++i) {
    Command command;
    command.lineNumber = i + 1;
    if (!splitScriptLine(lines[i], &command.words, &command.parseError)) command.words.clear();
    // A line that does not parse is kept with its error and no words, so execute() reports it when
    // its turn comes, after the output of the lines before it.
    if (!command.words.isEmpty() || !command.parseError.isEmpty()) commands_.append(command);
  }
  window_ = std::make_unique<MainWindow>();
  // Headless runs draw the forms at 100 %, whatever zoom the window keeps for the user.
  host::setFormZoomPercent(100);
  // Ending the application (the menu's Done) closes the forms; the script goes on,
  // so that it can still look at the tables, and ends the run at its end.
  window_->setQuitHandler([] {});
  window_->show();
  host::setMessageSink(&sink_);
  sink_.setAnswerRefused([this](const QString& reason) { fail(reason); });
  host::addFormObserver(this);
  next_ = 0;
  running_ = 0;
  awaited_.clear();
  // This only queues the first step; it runs once exec() below is turning the event loop.
  scheduleStep();
  QApplication::exec();
  host::removeFormObserver(this);
  host::setMessageSink(nullptr);
  // Forms that would not close (their refusal was reported) end without their handlers.
  for (host::Form* form : host::openForms()) delete form;
  // The event loop has ended, so objects waiting for deleteLater() are deleted by hand here, while
  // the main window still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window_.reset();
  sink_.setAnswerRefused(nullptr);
  // An answer is used up by a question. One left at the end means that the expected question never
  // came, which counts as a failure.
  if (!sink_.pendingAnswer().isEmpty()) {
    failed_ = true;
    sink_.line(QStringLiteral("error: no question was asked for the answer ") + sink_.pendingAnswer());
  }
  // In strict mode an error box fails the run even when every command succeeded.
  if (strict_ && sink_.errorBoxes() > 0) return 1;
  return failed_ ? 1 : 0;
}

void Driver::scheduleStep() {
  // Several callers may ask for a step in the same turn; the flag folds them into one timer, so
  // commands are not started twice over.
  if (stepQueued_) return;
  stepQueued_ = true;
  QTimer::singleShot(0, this, &Driver::step);
}

void Driver::step() {
  // Cleared before the command runs, because a command that waits for a form needs a new step
  // queued inside its own wait.
  stepQueued_ = false;
  // A command still under way that is not waiting for a form: its own return
  // schedules the next one.
  awaited_.removeAll(nullptr);
  // Example: a push opens a form and waits for it, so running_ is 1 and awaited_ holds 1, and the
  // next command may run. Once that form closes, awaited_ is empty and 1 > 0 holds the script back
  // until the push has returned.
  if (running_ > awaited_.size()) return;
  if (next_ >= commands_.size()) {
    finish();
    return;
  }
  // next_ moves on before execute(), since a nested step may run during it and must take the
  // following command, not this one again.
  const Command command = commands_.at(next_++);
  ++running_;
  execute(command);
  --running_;
  scheduleStep();
}

void Driver::waitStarted(host::Form& awaited) {
  // Called while a command is still on the stack. Counting the form lets step() pass its check,
  // and the queued step then runs in the event loop of the wait.
  awaited_.append(&awaited);
  scheduleStep();
}

void Driver::finish() {
  // One form per turn, newest first, so that a wait on it unwinds before the next.
  const QList<host::Form*> open = host::openForms();
  for (auto it = open.crbegin(); it != open.crend(); ++it) {
    host::Form* form = *it;
    // A form may still be listed after it has closed; closing it again would tell nothing.
    if (!form->runtime()->isOpen()) continue;
    if (form->close()) {
      // The next step finds no commands left and comes back here for the next form, but not before
      // a command that waited for this one has returned.
      scheduleStep();
      return;
    }
    fail(QStringLiteral("%1 did not close at the end of the script").arg(form->fileName()));
    break;
  }
  // Ends the event loops still running, nested ones included. run() does not use this code: it
  // works out its own result after the loop, when a late failure can still count.
  QApplication::exit(failed_ ? 1 : 0);
}

void Driver::fail(const QString& reason) {
  // Only sets the flag and writes the line. It does not stop the script, so a handler must return
  // by itself after calling this.
  failed_ = true;
  sink_.line(QStringLiteral("error: ") + transcriptText(reason));
}

void Driver::formOpened(host::Form& form) {
  active_.append(&form);
  sink_.line(QStringLiteral("open ") + form.fileName());
}

void Driver::formClosed(host::Form& form) {
  // Taking the form out of awaited_ makes step() hold the script until the command that waited for
  // it has returned.
  active_.removeAll(&form);
  awaited_.removeAll(&form);
  sink_.line(QStringLiteral("close ") + form.fileName());
}

void Driver::formBroughtForward(host::Form& form) {
  // Removed first, so that a form stands in the list once, at its end, where activeForm() starts
  // looking.
  active_.removeAll(&form);
  active_.append(&form);
}

host::Form* Driver::activeForm() {
  for (auto it = active_.crbegin(); it != active_.crend(); ++it) {
    // Entries may be null or closed forms; they are passed over, and the form used before them
    // becomes the active one.
    if (*it && (*it)->runtime()->isOpen()) return *it;
  }
  return nullptr;
}

bool Driver::needForm(host::Form** form) {
  *form = activeForm();
  if (!*form) {
    fail(QStringLiteral("no form is open"));
    return false;
  }
  QWidget* window = (*form)->runtime()->window();
  // A disabled window is taken as a form that waits for another. A user could not type into it, so
  // the script may not either.
  if (window && !window->isEnabled()) {
    fail(QStringLiteral("%1 is waiting for another form and takes no input").arg((*form)->fileName()));
    return false;
  }
  return true;
}

void Driver::execute(const Command& command) {
  if (!command.parseError.isEmpty()) {
    fail(QStringLiteral("line %1: %2").arg(command.lineNumber).arg(command.parseError));
    return;
  }
  const QString name = command.words.first().toLower();
  const QStringList args = command.words.mid(1);
  struct Entry {
    const char* name;
    int argCount;
    const char* usage;
    void (Driver::*handler)(const QStringList&);
    int optionalCount = 0;  // arguments that may follow the required ones
  };
  static const Entry entries[] = {
      {"open", 1, "open FILE", &Driver::openCommand},
      {"form", 1, "form FILE", &Driver::formCommand},
      {"set", 2, "set OBJECT TEXT", &Driver::setCommand},
      {"grid", 4, "grid FRAME ROW FIELD TEXT", &Driver::gridCommand},
      {"push", 1, "push BUTTON", &Driver::pushCommand},
      {"close", 0, "close", &Driver::closeCommand},
      {"show", 1, "show OBJECT", &Driver::showCommand},
      {"dump", 1, "dump TABLE", &Driver::dumpCommand},
      {"run", 1, "run SCRIPT", &Driver::runCommand},
      {"menu", 1, "menu COMMAND", &Driver::menuCommand},
      {"screenshot", 1, "screenshot FILE.png [WINDOW]", &Driver::screenshotCommand, 1},
      {"dialog", 2, "dialog WINDOW OBJECT [TEXT]", &Driver::dialogCommand, 1},
      {"key", 1, "key KEYS", &Driver::keyCommand},
      {"answer", 1, "answer BUTTON", &Driver::answerCommand},
      {"find", 1, "find QUERY", &Driver::findCommand},
  };
  for (const Entry& entry : entries) {
    if (name != QLatin1String(entry.name)) continue;
    if (args.size() < entry.argCount || args.size() > entry.argCount + entry.optionalCount) {
      fail(QStringLiteral("line %1: usage: %2").arg(command.lineNumber).arg(QLatin1String(entry.usage)));
      return;
    }
    (this->*entry.handler)(args);
    return;
  }
  fail(QStringLiteral("line %1: unknown command %2").arg(command.lineNumber).arg(command.words.first()));
}

void Driver::openCommand(const QStringList& args) {
  auto handle = std::make_shared<host::FormHandle>();
  if (!handle->open(args[0])) {
    fail(QStringLiteral("there is no form %1").arg(args[0]));
    return;
  }
  // Kept in the driver so that the handle outlives this command; a form that failed to open leaves
  // none behind.
  handles_.append(handle);
}

void Driver::formCommand(const QStringList& args) {
  const QList<host::Form*> open = host::openForms();
  for (auto it = open.crbegin(); it != open.crend(); ++it) {
    // The search runs from the newest form back, so of two open forms with the same file name the
    // newer becomes active.
    if ((*it)->fileName().compare(args[0], Qt::CaseInsensitive) != 0) continue;
    active_.removeAll(*it);
    active_.append(*it);
    return;
  }
  fail(QStringLiteral("no open form %1").arg(args[0]));
}

void Driver::setCommand(const QStringList& args) {
  host::Form* form = nullptr;
  if (!needForm(&form)) return;
  auto* box = qobject_cast<host::FieldBox*>(form->object(args[0]).widget());
  if (!box) {
    fail(QStringLiteral("%1 has no field %2").arg(form->fileName(), args[0]));
    return;
  }
  QString reason;
  if (!box->typeText(args[1], &reason)) fail(reason);
  // The focus moves to the field even when the text was refused, so a key command that follows
  // goes there.
  focusInto(box);
}

void Driver::gridCommand(const QStringList& args) {
  host::Form* form = nullptr;
  if (!needForm(&form)) return;
  auto* frame = qobject_cast<host::TableFrame*>(form->object(args[0]).widget());
  if (!frame) {
    fail(QStringLiteral("%1 has no table frame %2").arg(form->fileName(), args[0]));
    return;
  }
  host::TableFrameModel* model = frame->frameModel();
  bool ok = false;
  const int row = args[1].toInt(&ok);
  // Rows are counted from 1 in the script and from 0 in typeIntoCell(), so row 1 becomes 0 below.
  // The limit is rowCount(), not recordCount(), because edit mode offers a further row for a new
  // record.
  if (!ok || row < 1 || row > model->rowCount()) {
    fail(QStringLiteral("%1 has no row %2 (it has %3 rows%4)")
             .arg(args[0], args[1])
             .arg(model->recordCount())
             .arg(model->isEditMode() ? QStringLiteral("; the next one adds a row") : QString()));
    return;
  }
  if (!model->isEditMode()) {
    fail(QStringLiteral("%1 is not in edit mode").arg(args[0]));
    return;
  }
  const int column = model->columnForField(args[2]);
  if (column < 0) {
    fail(QStringLiteral("%1 has no column %2").arg(args[0], args[2]));
    return;
  }
  QString reason;
  if (!frame->typeIntoCell(row - 1, column, args[3], &reason)) fail(reason);
  focusInto(frame);
}

void Driver::pushCommand(const QStringList& args) {
  host::Form* form = nullptr;
  if (!needForm(&form)) return;
  const QList<QPushButton*> buttons = form->page()->findChildren<QPushButton*>();
  QPushButton* target = nullptr;
  for (QPushButton* button : buttons) {
    if (!button->objectName().isEmpty() && button->objectName().compare(args[0], Qt::CaseInsensitive) == 0) {
      target = button;
      break;
    }
  }
  // Object names go first, in any case; captions are tried only when no name fits, and must match
  // exactly apart from the "&".
  if (!target) {
    for (QPushButton* button : buttons) {
      if (button->text().remove(QLatin1Char('&')) == args[0]) {
        target = button;
        break;
      }
    }
  }
  if (!target) {
    fail(QStringLiteral("%1 has no button %2").arg(form->fileName(), args[0]));
    return;
  }
  // click() returns after the button's handlers have run. If one of them waits for a form, later
  // commands of the script run inside this call.
  target->click();
}

void Driver::closeCommand(const QStringList&) {
  host::Form* form = nullptr;
  if (!needForm(&form)) return;
  // The name is copied first, as the form may be gone once close() returns.
  const QString name = form->fileName();
  if (!form->close()) fail(QStringLiteral("%1 did not close").arg(name));
}

void Driver::showCommand(const QStringList& args) {
  // Uses activeForm() and not needForm(), since reading a value is allowed while the form waits
  // for another.
  host::Form* form = activeForm();
  if (!form) {
    fail(QStringLiteral("no form is open"));
    return;
  }
  host::FormObject object = form->object(args[0]);
  if (!object.isValid() || qobject_cast<host::TableFrame*>(object.widget())) {
    fail(QStringLiteral("%1 has no object %2 that holds a value").arg(form->fileName(), args[0]));
    return;
  }
  sink_.line(QStringLiteral("%1 = %2").arg(args[0], transcriptText(host::displayText(object.value()))));
}

void Driver::dumpCommand(const QStringList& args) {
  host::tCursor cursor;
  if (!cursor.open(args[0])) {
    if (cursor.lastError().code() == host::StatusCode::NotFound) {
      fail(QStringLiteral("there is no table %1").arg(args[0]));
    } else {
      fail(QStringLiteral("cannot read %1: %2").arg(args[0], cursor.errorText()));
    }
    return;
  }
  QStringList names;
  for (const host::FieldDef& field : cursor.structure().fields) names.append(field.name);
  sink_.line(names.join(QLatin1String(" | ")));
  const int fields = int(names.size());
  cursor.scan([&] {
    QStringList values;
    // Field numbers start at 1, so the loop runs up to and including the count of names.
    for (int i = 1; i <= fields; ++i) values.append(transcriptText(host::displayText(cursor.fieldValue(i))));
    sink_.line(values.join(QLatin1String(" | ")));
    return true;
  });
}

void Driver::runCommand(const QStringList& args) {
  if (!host::runScript(args[0])) fail(QStringLiteral("there is no script %1").arg(args[0]));
}

void Driver::menuCommand(const QStringList& args) {
  // The command as the menu shows it, without its "&", the key it names after a tab
  // and a trailing "...".
  auto plain = [](QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text.trimmed();
  };
  for (QAction* action : window_->findChildren<QAction*>()) {
    if (action->menu() || plain(action->text()).compare(plain(args[0]), Qt::CaseInsensitive) != 0) continue;
    if (!action->isEnabled()) {
      fail(QStringLiteral("%1 is not available now").arg(plain(action->text())));
      return;
    }
    action->trigger();
    return;
  }
  fail(QStringLiteral("the window has no menu command %1").arg(args[0]));
}

void Driver::screenshotCommand(const QStringList& args) {
  // The offscreen screen is small; pictures are taken of a window large enough for
  // the widest form, whatever size the screen would give a maximised window.
  window_->setWindowState(Qt::WindowNoState);
  window_->resize(1180, 900);
  if (args.size() > 1) {
    if (QMenu* menu = menuBarMenu(args[1])) {
      saveWithMenu(args[0], menu);
      return;
    }
  }
  QWidget* target = window_.get();
  if (args.size() > 1 && !(target = otherWindow(args[1]))) return;
  // Let the windows lay themselves out and paint before the picture is taken.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  if (!target->grab().save(args[0], "PNG")) fail(QStringLiteral("cannot write the picture %1").arg(args[0]));
}

QMenu* Driver::menuBarMenu(const QString& title) const {
  for (QAction* entry : window_->menuBar()->actions()) {
    if (entry->menu() && QString(entry->text()).remove(QLatin1Char('&')) == title) return entry->menu();
  }
  return nullptr;
}

void Driver::saveWithMenu(const QString& file, QMenu* menu) {
  // The dropped-down menu is a window of its own: it is drawn onto the picture of the
  // host's window where it stands, below its title in the menu bar.
  QMenuBar* bar = window_->menuBar();
  menu->popup(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft()));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QPixmap picture = window_->grab();
  {
    QPainter painter(&picture);
    painter.drawPixmap(window_->mapFromGlobal(menu->geometry().topLeft()), menu->grab());
  }
  menu->hide();
  if (!picture.save(file, "PNG")) fail(QStringLiteral("cannot write the picture %1").arg(file));
}

QWidget* Driver::otherWindow(const QString& name) {
  // The newest visible one wins: a dialog opened over another of the same title.
  QWidget* found = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget != window_.get() &&
        (widget->objectName() == name || widget->windowTitle() == name))
      found = widget;
  }
  if (!found) fail(QStringLiteral("no window %1 is open").arg(name));
  return found;
}

void Driver::dialogCommand(const QStringList& args) {
  QWidget* window = otherWindow(args[0]);
  if (!window) return;
  auto caption = [](QString text) { return text.remove(QLatin1Char('&')).trimmed(); };
  QWidget* target = window->findChild<QWidget*>(args[1]);
  if (!target || !target->isVisible()) {
    target = nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (button->isVisible() && caption(button->text()).compare(args[1], Qt::CaseInsensitive) == 0) target = button;
    }
  }
  if (!target) {
    fail(QStringLiteral("%1 has no %2").arg(args[0], args[1]));
    return;
  }
  if (!target->isEnabled()) {
    fail(QStringLiteral("%1 is not available now").arg(args[1]));
    return;
  }
  if (args.size() > 2) {
    if (auto* lines = qobject_cast<QPlainTextEdit*>(target)) {
      lines->setPlainText(args[2]);
      return;
    }
    auto* edit = qobject_cast<QLineEdit*>(target);
    if (!edit) {
      fail(QStringLiteral("%1 takes no text").arg(args[1]));
      return;
    }
    edit->setText(args[2]);
    return;
  }
  auto* button = qobject_cast<QAbstractButton*>(target);
  if (!button) {
    fail(QStringLiteral("%1 is not a button").arg(args[1]));
    return;
  }
  button->click();
}

void Driver::keyCommand(const QStringList& args) {
  host::Form* active = nullptr;
  if (!needForm(&active)) return;
  // A key may delete the form, after which this pointer reads null and the loop below stops.
  const QPointer<host::Form> form = active;
  const QKeySequence sequence = QKeySequence::fromString(args[0], QKeySequence::PortableText);
  if (sequence.isEmpty() || sequence[0] == QKeyCombination(Qt::Key_unknown)) {
    fail(QStringLiteral("%1 is not a key sequence (write keys as \"Esc\", \"Ctrl+Del\", \"PgDown\")").arg(args[0]));
    return;
  }
  for (int i = 0; i < sequence.count(); ++i) {
    // A key may close the form or open another: the focus is looked up for each.
    if (!form || !form->runtime()->isOpen()) break;
    QWidget* target = focusedIn(form->page());
    const QKeyCombination combination = sequence[i];
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // A printable key without Ctrl or Alt also types its character.
    QString typed;
    // Key codes of letters are those of the capitals, so "A" types "a" and "Shift+A" types "A".
    // With Ctrl, Alt or Meta the text stays empty.
    if (!(modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
      const QChar character{char16_t(key)};
      typed = (modifiers & Qt::ShiftModifier) ? QString(character) : QString(character.toLower());
    }
    // A widget that wants the key for itself (a text field and its own keys) says so
    // in the override event; otherwise a shortcut of the window takes it, as the
    // window system does.
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, typed);
    // Qt creates events as accepted, so this must be cleared first; an accepted event afterwards
    // means that a widget claimed the key.
    override.ignore();
    QApplication::sendEvent(target, &override);
    if (!override.isAccepted()) {
      if (QObject* shortcut = shortcutFor(target, QKeySequence(combination))) {
        if (auto* action = qobject_cast<QAction*>(shortcut)) {
          action->trigger();
        } else {
          // shortcutFor() returns either a QAction or a QShortcut, which makes the cast valid.
          // QShortcut has no trigger(), so its signal is emitted directly.
          emit static_cast<QShortcut*>(shortcut)->activated();
        }
        // A key taken by a shortcut is used up; the widget gets neither press nor release.
        continue;
      }
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers, typed);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, typed);
    QApplication::sendEvent(target, &release);
  }
}

void Driver::answerCommand(const QStringList& args) {
  // An empty text stands for no pending answer in run(), so it cannot be given as one.
  if (args[0].isEmpty()) {
    fail(QStringLiteral("answer needs a button"));
    return;
  }
  // The answer is stored for a question still to come, so this command must stand before the one
  // that makes the program ask.
  sink_.setAnswer(args[0]);
}

void Driver::findCommand(const QStringList& args) {
  // As Enter in Find Anywhere's query box: boxes are printed as they are shown.
  if (!findAnywhere(args[0]).shown) return;
  host::Form* desk = activeForm();
  host::FullTextListWindow* list = desk ? host::FullTextListWindow::openFor(*desk) : nullptr;
  if (!list) {
    fail(QStringLiteral("Find Anywhere showed no list"));
    return;
  }
  sink_.line(QStringLiteral("found ") + transcriptText(list->statusText()));
  host::FullTextListModel* model = list->model();
  for (int row = 0; row < qMin(model->rowCount(), kFoundRowsShown); ++row) {
    QStringList cells;
    for (int column = 0; column < host::FullTextListModel::Found; ++column)
      cells << model->data(model->index(row, column), Qt::DisplayRole).toString();
    const QModelIndex found = model->index(row, host::FullTextListModel::Found);
    cells << markedPassage(model->data(found, host::FullTextListModel::kPassageHtmlRole).toString());
    sink_.line(QStringLiteral("  ") + transcriptText(cells.join(QStringLiteral(" | "))));
  }
  if (model->rowCount() > kFoundRowsShown)
    sink_.line(QStringLiteral("  ... %1 more").arg(model->rowCount() - kFoundRowsShown));
}
