#pragma once
// Information boxes and the status line. Modules call msgInfo and message; where the
// text goes depends on the sink that the executable installs: the window system's
// (a modal box, the main window's status bar) or a recording sink for headless runs
// and tests. With no sink installed, a RecordingSink is used.

#include <QList>
#include <QString>

namespace host {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // A modal box with a title; "\n" in text breaks lines. Returns when dismissed.
  virtual void info(const QString& title, const QString& text) = 0;
  // The status line; "" clears it.
  virtual void status(const QString& text) = 0;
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
    enum Kind { Box, Status, Print } kind;
    QString title;  // boxes only
    QString text;
  };
  void info(const QString& title, const QString& text) override;
  void status(const QString& text) override;
  void printed(const QString& report, const QString& output) override;  // title = report
  const QList<Entry>& entries() const { return entries_; }
  QString currentStatus() const { return status_; }
  void clear();

 private:
  QList<Entry> entries_;
  QString status_;
};

// Installs the sink for this process (not owned; nullptr restores the default).
void setMessageSink(MessageSink* sink);
MessageSink& messageSink();

void msgInfo(const QString& title, const QString& text);
void message(const QString& text);

}  // namespace host
