#pragma once
// WindowSink: information boxes as real modal message boxes over the main window
// (titled as given, "\n" breaking lines), status texts on its status line, and a
// print's destination on the status line too, and a PDF print offered to be opened
// or printed on a printer (printedpdfbox.h). A notice is a box that does not take
// the keyboard (one at a time, the newest text in it) with its first line on the
// status line: the user types on into the field he was in. Questions are message boxes whose
// default and Esc button is the one that changes nothing.

#include <QPointer>

#include "host/messages/messages.h"

class QMessageBox;
class MainWindow;

class WindowSink : public host::MessageSink {
 public:
  explicit WindowSink(MainWindow* window) : window_(window) {}
  void info(const QString& title, const QString& text) override;
  void status(const QString& text) override;
  void notice(const QString& title, const QString& text) override;
  void printed(const QString& report, const QString& output) override;
  QString ask(const QString& title, const QString& text, const QStringList& buttons,
              const QString& defaultButton) override;

 private:
  MainWindow* window_;
  QPointer<QMessageBox> notice_;
  QString noticeLine_;  // what the notice put on the status line
};
