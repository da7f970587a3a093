#pragma once
// ListCommand: the host command "Show as List" (Ctrl+L). It opens the list of the
// records that the record form shows (recordlists.h, RecordListWindow), or brings
// the open list forward. The command is enabled while a form that offers a list is
// open and takes input (not while it waits for the search form); it looks again
// whenever a form opens, closes, waits or comes forward, and when another child
// window of the host becomes active.

#include <QObject>

#include "host/forms/formhost.h"

class QAction;
class QMdiArea;

namespace host {
class Form;
}

class ListCommand : public QObject, public host::FormObserver {
  Q_OBJECT
 public:
  // area: the host's form area, to tell which form is active. Owned by parent.
  ListCommand(QMdiArea* area, QObject* parent);
  ~ListCommand() override;

  QAction* action() const { return action_; }
  // Opens the list; false, having said why, when no form offers one.
  bool trigger();
  // The form the command acts on: the active form when it offers a list and takes
  // input, otherwise the newest open one that does; nullptr when there is none.
  host::Form* listableForm() const;

  // host::FormObserver
  void formOpened(host::Form&) override { updateSoon(); }
  void formClosed(host::Form&) override { updateSoon(); }
  void formBroughtForward(host::Form&) override { updateSoon(); }
  void waitStarted(host::Form&) override { updateSoon(); }

 private:
  // Once the event loop turns: a form counts as open, and one that waited takes
  // input again, only when the call that told of it has returned.
  void updateSoon();

  QMdiArea* area_;
  QAction* action_;
};
