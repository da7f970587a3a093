#include "app/recordmenu.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "host/forms/form.h"
#include "host/forms/formruntime.h"
#include "host/messages/messages.h"

GoToDocumentDialog::GoToDocumentDialog(host::Form& form, QWidget* parent)
    : QDialog(parent), form_(&form), key_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("GoToDocument"));
  setWindowTitle(QStringLiteral("Go to Document"));
  key_->setObjectName(QStringLiteral("RecordKey"));
  key_->setToolTip(QStringLiteral("The document's ID, as the record form shows it"));
  auto* layout = new QFormLayout(this);
  layout->addRow(QStringLiteral("%1:").arg(form.runtime()->goToField()), key_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton* go = buttons->addButton(QStringLiteral("Go"), QDialogButtonBox::AcceptRole);
  go->setObjectName(QStringLiteral("Go"));
  go->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &GoToDocumentDialog::go);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
  setMinimumWidth(320);  // room for the title in the window's frame
  // Gone or cancelled, the keyboard goes back to the form, to the field it was in.
  connect(this, &QDialog::finished, this, [this] {
    if (!form_ || !form_->runtime()->isOpen()) return;
    if (QWidget* shown = form_->runtime()->window()) shown->window()->activateWindow();
    form_->runtime()->activate();
  });
}

bool GoToDocumentDialog::go() {
  if (!form_ || !form_->runtime()->isOpen()) {
    reject();
    return false;
  }
  QString reason;
  bool moved = false;
  form_->runtime()->dispatch([&] { moved = form_->runtime()->goToRecord(key_->text(), &reason); });
  if (moved) {
    accept();
    return true;
  }
  if (!reason.isEmpty()) host::msgInfo(QStringLiteral("ATTENTION"), reason);
  key_->selectAll();
  key_->setFocus();
  return false;
}

RecordMenu::RecordMenu(QWidget* window, QMenu* edit, std::function<host::FormRuntime*()> activeForm)
    : QObject(window), window_(window), activeForm_(std::move(activeForm)) {
  edit->addSeparator();
  addMove(edit, "FirstDocument", QStringLiteral("&First Document\tCtrl+PgUp"), &host::Form::home);
  addMove(edit, "PreviousDocument", QStringLiteral("&Previous Document\tPgUp"), &host::Form::priorRecord);
  addMove(edit, "NextDocument", QStringLiteral("&Next Document\tPgDown"), &host::Form::nextRecord);
  addMove(edit, "LastDocument", QStringLiteral("&Last Document\tCtrl+PgDown"), &host::Form::end);
  auto* goTo = new QAction(QStringLiteral("&Go to Document..."), this);
  goTo->setObjectName(QStringLiteral("GoToDocument"));
  goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  goTo->setToolTip(QStringLiteral("Type a document's ID and show it, among the documents the form shows (Ctrl+G)"));
  connect(goTo, &QAction::triggered, this, &RecordMenu::goToDocument);
  edit->addAction(goTo);
  actions_.append(goTo);
  update();
}

QAction* RecordMenu::addMove(QMenu* edit, const char* name, const QString& text, bool (host::Form::*move)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::fromLatin1(name));
  connect(action, &QAction::triggered, this, [this, move] {
    host::FormRuntime* form = activeForm_();
    if (!form || !form->master()) return;
    host::Form* target = form->form();
    form->dispatch([target, move] { (target->*move)(); });
  });
  edit->addAction(action);
  actions_.append(action);
  return action;
}

void RecordMenu::update() {
  host::FormRuntime* form = activeForm_();
  QWidget* shown = form ? form->window() : nullptr;
  const bool usable = form && form->isOpen() && !form->goToField().isEmpty() && !(shown && !shown->isEnabled());
  for (QAction* action : actions_) action->setEnabled(usable);
}

void RecordMenu::goToDocument() {
  host::FormRuntime* form = activeForm_();
  if (!form || form->goToField().isEmpty()) return;
  auto* dialog = new GoToDocumentDialog(*form->form(), window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}
