#pragma once
// Information boxes, question boxes and the status line. Modules call msgInfo and
// message; the host asks questions (ask) where a user must choose before something
// is dropped or deleted. Where the text goes depends on the sink that the executable
// installs: the window system's (a modal box, the main window's status bar) or a
// recording sink for headless runs and tests. With no sink installed, a
// RecordingSink is used.

#include <QList>
#include <QString>
#include <QStringList>

namespace host {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // A modal box with a title; "\n" in text breaks lines. Returns when dismissed.
  virtual void info(const QString& title, const QString& text) = 0;
  // The status line; "" clears it.
  virtual void status(const QString& text) = 0;
  // A refusal told while the user types: shown without taking the keyboard, so the
  // keys typed after it still reach the field (the window's non-modal notice and its
  // status line). A sink without such a notice shows it as info().
  virtual void notice(const QString& title, const QString& text) { info(title, text); }
  // A modal question box offering buttons (their captions, in order); returns the
  // caption of the button chosen, always one of buttons. defaultButton is the one
  // that changes nothing: closing the box or Esc chooses it, and so does a sink that
  // has no answer for the question.
  virtual QString ask(const QString& title, const QString& text, const QStringList& buttons,
                      const QString& defaultButton) = 0;
  // A report went to a printer or a PDF file; output names it. The window shows it
  // on the status line; the driver prints a line.
  virtual void printed(const QString& report, const QString& output) {
    (void)report;
    (void)output;
  }
};

// Keeps every box and status text in order and dismisses boxes at once.
class RecordingSink : public MessageSink {
 public:
  struct Entry {
    enum Kind { Box, Status, Print, Question } kind;
    QString title;  // boxes and questions only
    QString text;
    QString answer;  // questions only: the button taken
  };
  void info(const QString& title, const QString& text) override;
  void status(const QString& text) override;
  void printed(const QString& report, const QString& output) override;  // title = report
  // Takes the next queued answer when it names one of the buttons (ignoring case),
  // else the default button; a queued answer is used up either way.
  QString ask(const QString& title, const QString& text, const QStringList& buttons,
              const QString& defaultButton) override;
  // Answers for the next questions, in order.
  void queueAnswer(const QString& answer) { answers_.append(answer); }
  const QList<Entry>& entries() const { return entries_; }
  QString currentStatus() const { return status_; }
  void clear();

 private:
  QList<Entry> entries_;
  QStringList answers_;
  QString status_;
};

// The button of buttons that answer names, ignoring case and '&' accelerators; ""
// when none does.
QString matchButton(const QStringList& buttons, const QString& answer);

// Installs the sink for this process (not owned; nullptr restores the default).
void setMessageSink(MessageSink* sink);
MessageSink& messageSink();

void msgInfo(const QString& title, const QString& text);
// MessageSink::notice through the installed sink.
void msgNotice(const QString& title, const QString& text);
void message(const QString& text);
// Asks the user through the installed sink (MessageSink::ask).
QString ask(const QString& title, const QString& text, const QStringList& buttons, const QString& defaultButton);

}  // namespace host
