#pragma once
// PrintingSink: the headless runs' sink. Every box, status text and print becomes one
// transcript line ("box TITLE: text", "status text", "print REPORT -> path"), with
// a line break in a text written as the two characters \n. Boxes are answered at once.
// A question box prints "ask TITLE: text -> BUTTON" with the button taken: the answer
// set for it (setAnswer), else its default button, the one that changes nothing.

#include <QTextStream>
#include <functional>

#include "host/messages/messages.h"

class PrintingSink : public host::MessageSink {
 public:
  explicit PrintingSink(QTextStream& out) : out_(out) {}
  void info(const QString& title, const QString& text) override;
  void status(const QString& text) override;
  void printed(const QString& report, const QString& output) override;
  QString ask(const QString& title, const QString& text, const QStringList& buttons,
              const QString& defaultButton) override;

  void line(const QString& text);  // one transcript line, flushed at once
  // The answer for the next question box only; "" withdraws it.
  void setAnswer(const QString& answer) { answer_ = answer; }
  QString pendingAnswer() const { return answer_; }
  // Called with a reason when a set answer names no button of the question it met.
  void setAnswerRefused(std::function<void(const QString&)> handler) { answerRefused_ = std::move(handler); }
  int errorBoxes() const { return errorBoxes_; }  // "ERROR" boxes shown so far

 private:
  QTextStream& out_;
  QString answer_;
  std::function<void(const QString&)> answerRefused_;
  int errorBoxes_ = 0;
};

// A text with each line break written as the two characters \n.
QString transcriptText(const QString& text);
