#pragma once
// WindowSink: information boxes as real modal message boxes over the main window
// (titled as given, "\n" breaking lines), status texts on its status line, and a
// print's destination on the status line too.

#include "host/messages/messages.h"

class MainWindow;

class WindowSink : public host::MessageSink {
 public:
  explicit WindowSink(MainWindow* window) : window_(window) {}
  void info(const QString& title, const QString& text) override;
  void status(const QString& text) override;
  void printed(const QString& report, const QString& output) override;

 private:
  MainWindow* window_;
};
