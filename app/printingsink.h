#pragma once
// PrintingSink: the headless runs' sink. Every box, status text and print becomes one
// transcript line ("box TITLE: text", "status text", "print REPORT -> path"), with
// a line break in a text written as the two characters \n. Boxes are answered at once.

#include <QTextStream>

#include "host/messages/messages.h"

class PrintingSink : public host::MessageSink {
 public:
  explicit PrintingSink(QTextStream& out) : out_(out) {}
  void info(const QString& title, const QString& text) override;
  void status(const QString& text) override;
  void printed(const QString& report, const QString& output) override;

  void line(const QString& text);  // one transcript line, flushed at once

 private:
  QTextStream& out_;
};

// A text with each line break written as the two characters \n.
QString transcriptText(const QString& text);
