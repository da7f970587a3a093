#pragma once
// WindowSink: information boxes as real modal message boxes over the main window
// (titled as given, "\n" breaking lines), status texts on its status line, and a
// print's destination on the status line too. Questions are message boxes whose
// default and Esc button is the one that changes nothing.

#include "host/messages/messages.h"

class MainWindow;

class WindowSink : public host::MessageSink {
 public:
  explicit WindowSink(MainWindow* window) : window_(window) {}
  void info(const QString& title, const QString& text) override;
  void status(const QString& text) override;
  void printed(const QString& report, const QString& output) override;
  QString ask(const QString& title, const QString& text, const QStringList& buttons,
              const QString& defaultButton) override;

 private:
  MainWindow* window_;
};
