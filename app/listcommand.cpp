/*
 * Ties one menu action to whichever open form can be listed. Form events and window activations
 * all lead to updateSoon(), which sets the enabled state from listableForm(); trigger() uses the
 * same search to pick its form. A form is listable when recordListColumns() has columns for its
 * file name.
 */
#include "app/listcommand.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "app/recordlists.h"
#include "host/forms/form.h"
#include "host/forms/formruntime.h"
#include "host/forms/recordlistwindow.h"
#include "host/messages/messages.h"

ListCommand::ListCommand(QMdiArea* area, QObject* parent)
    : QObject(parent), area_(area), action_(new QAction(QStringLiteral("Show as &List"), this)) {
  action_->setObjectName(QStringLiteral("ShowAsList"));
  action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  action_->setToolTip(QStringLiteral("List the records the record form shows, one row each (Ctrl+L)"));
  action_->setEnabled(false);
  connect(action_, &QAction::triggered, this, &ListCommand::trigger);
  connect(area_, &QMdiArea::subWindowActivated, this, &ListCommand::updateSoon);
  // Paired with the removal in the destructor, so that the forms runtime keeps no pointer to a
  // destroyed command.
  host::addFormObserver(this);
}

ListCommand::~ListCommand() { host::removeFormObserver(this); }

void ListCommand::updateSoon() {
  // With this as the context object, a pending call is dropped if the command is destroyed first.
  QTimer::singleShot(0, this, [this] { action_->setEnabled(listableForm() != nullptr); });
}

host::Form* ListCommand::listableForm() const {
  const QList<host::Form*> forms = host::openForms();
  auto listable = [](host::Form* form) {
    QWidget* window = form->runtime()->window();
    return form->runtime()->isOpen() && (!window || window->isEnabled()) &&
           !recordListColumns(form->fileName()).isEmpty();
  };
  if (QMdiSubWindow* active = area_->activeSubWindow()) {
    for (host::Form* form : forms) {
      if (form->runtime()->window() == active && listable(form)) return form;
    }
  }
  // openForms() is in opening order, so walking it backwards finds the newest form first.
  for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
    if (listable(*it)) return *it;
  }
  return nullptr;
}

bool ListCommand::trigger() {
  // Searched anew, because the enabled state can lag by a turn of the event loop and
  // MainWindow::showAsList() comes here without consulting it.
  host::Form* form = listableForm();
  if (!form) {
    if (host::FormHost* host = host::formHost()) {
      host->hint(QStringLiteral("Show as List lists the records of the record form; open it first"));
    }
    return false;
  }
  QString error;
  if (!host::RecordListWindow::showFor(*form, recordListColumns(form->fileName()), &error)) {
    host::msgInfo(QStringLiteral("Show as List"), QStringLiteral("The list cannot be shown:\n%1").arg(error));
    return false;
  }
  return true;
}
