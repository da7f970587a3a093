#pragma once
// The Edit menu's record moves of the host window, for the form in front:
//   First Document (Ctrl+PgUp), Previous Document (PgUp), Next Document (PgDown),
//   Last Document (Ctrl+PgDown): as the keys do on the form (host/forms/recordkeys.h),
//   which take them from any field; the menu names the keys without taking them.
//   Go to Document... (Ctrl+G): asks for an ID (GoToDocumentDialog) and moves the form
//   to that document among those its view shows; one it cannot reach is said in a
//   box titled "ATTENTION" (none such, or left out by the view's filter), and the
//   dialog stays for another ID or Cancel.
// The entries are enabled while the form in front has a record view and takes input.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;

namespace host {
class Form;
class FormRuntime;
}  // namespace host

// The dialog of Go to Document (object name "GoToDocument"): the key typed into
// "RecordKey", pushed by "Go". Window-modal; it does not block the event loop.
class GoToDocumentDialog : public QDialog {
  Q_OBJECT
 public:
  GoToDocumentDialog(host::Form& form, QWidget* parent);

  // Goes to the record typed: true when the form moved there (the dialog closes).
  bool go();

 private:
  QPointer<host::Form> form_;
  QLineEdit* key_;
};

class RecordMenu : public QObject {
  Q_OBJECT
 public:
  // Adds the entries to edit; activeForm names the form in front (nullptr: none).
  RecordMenu(QWidget* window, QMenu* edit, std::function<host::FormRuntime*()> activeForm);

  // Enables the entries for the form in front as it now stands.
  void update();
  // Go to Document: opens its dialog for the form in front.
  void goToDocument();

 private:
  QAction* addMove(QMenu* edit, const char* name, const QString& text, bool (host::Form::*move)());

  QWidget* window_;
  std::function<host::FormRuntime*()> activeForm_;
  QList<QAction*> actions_;
};
