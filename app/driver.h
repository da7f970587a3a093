#pragma once
// Driver: the headless driver (`quennet drive SCRIPT`), the users' automation tool
// and the end-to-end test harness. It runs a script of commands (docs/driver.md)
// against the real modules and prints a transcript: the forms opened and closed,
// every box and status text, every print, and what show and dump read.
//
// Commands run one per turn of the event loop, each once the one before has returned,
// except that while a handler waits (wait) for a form the following commands run
// inside that wait and act on the awaited form. An event loop that a handler spins
// for any other reason (a repaint) runs no command. The driver keeps
// the order in which forms became active: the newest opened (or brought forward, or
// named by `form`) is active; when it closes, the one before it is again.
//
// At the end of the script the forms still open are closed, newest first, as ending
// the application closes them (so pending rows are posted). A failed command prints
// "error: REASON" and the run goes on; the exit code is then 1. In a strict run the
// exit code is 1 also when an "ERROR" box was shown.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "app/printingsink.h"
#include "host/forms/formhandle.h"
#include "host/forms/formhost.h"

class QMenu;
class QWidget;

class MainWindow;

class Driver : public QObject, public host::FormObserver {
  Q_OBJECT
 public:
  explicit Driver(QTextStream& out);
  ~Driver() override;

  // A strict run fails (exit code 1) when any "ERROR" box was shown.
  void setStrict(bool strict) { strict_ = strict; }

  // Runs the script (its lines) to the end and returns the exit code: 0, or 1 when a
  // command failed. Needs a QApplication; shows the host window offscreen.
  int run(const QStringList& lines);

  // host::FormObserver
  void formOpened(host::Form& form) override;
  void formClosed(host::Form& form) override;
  void formBroughtForward(host::Form& form) override;
  void waitStarted(host::Form& awaited) override;

 private:
  struct Command {
    int lineNumber = 0;
    QStringList words;
    QString parseError;  // reported when the line's turn comes
  };

  void step();
  void scheduleStep();
  void finish();
  void execute(const Command& command);
  void fail(const QString& reason);
  host::Form* activeForm();
  bool needForm(host::Form** form);

  void openCommand(const QStringList& args);
  void formCommand(const QStringList& args);
  void setCommand(const QStringList& args);
  void gridCommand(const QStringList& args);
  void pushCommand(const QStringList& args);
  void closeCommand(const QStringList& args);
  void showCommand(const QStringList& args);
  void dumpCommand(const QStringList& args);
  void runCommand(const QStringList& args);
  void menuCommand(const QStringList& args);
  void screenshotCommand(const QStringList& args);
  void keyCommand(const QStringList& args);
  void answerCommand(const QStringList& args);
  void dialogCommand(const QStringList& args);
  void findCommand(const QStringList& args);
  // The open window of the host (not the main one) named name, by object name or
  // title; nullptr, after an error line, when none is open.
  QWidget* otherWindow(const QString& name);
  // The menu of the host's menu bar titled title ("File"), or nullptr.
  QMenu* menuBarMenu(const QString& title) const;
  // Saves a picture of the host's window with menu dropped down.
  void saveWithMenu(const QString& file, QMenu* menu);

  PrintingSink sink_;
  std::unique_ptr<MainWindow> window_;
  QList<Command> commands_;
  int next_ = 0;
  bool stepQueued_ = false;
  int running_ = 0;                      // commands under way (nested inside waits)
  QList<QPointer<host::Form>> awaited_;  // forms that running commands wait for
  bool failed_ = false;
  bool strict_ = false;
  QList<QPointer<host::Form>> active_;  // newest last
  QList<std::shared_ptr<host::FormHandle>> handles_;
};
