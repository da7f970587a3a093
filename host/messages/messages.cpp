#include "host/messages/messages.h"

#include <atomic>

namespace host {

namespace {

std::atomic<MessageSink*> installedSink{nullptr};

// Where messages go while no sink is installed: kept, so that nothing is lost and a
// test or a headless run can still look at them.
RecordingSink& defaultSink() {
  static RecordingSink sink;
  return sink;
}

}  // namespace

void RecordingSink::info(const QString& title, const QString& text) {
  entries_.append({Entry::Box, title, text, QString()});
}

void RecordingSink::status(const QString& text) {
  status_ = text;
  entries_.append({Entry::Status, QString(), text, QString()});
}

void RecordingSink::printed(const QString& report, const QString& output) {
  entries_.append({Entry::Print, report, output, QString()});
}

QString RecordingSink::ask(const QString& title, const QString& text, const QStringList& buttons,
                           const QString& defaultButton) {
  // An empty queue and an answer that fits no button both give "", which picks the default below.
  QString answer = answers_.isEmpty() ? QString() : matchButton(buttons, answers_.takeFirst());
  if (answer.isEmpty()) answer = defaultButton;
  entries_.append({Entry::Question, title, text, answer});
  return answer;
}

void RecordingSink::clear() {
  entries_.clear();
  answers_.clear();
  status_.clear();
}

// Returns the caption as it stands in buttons, so the answer "yes" gives "&Yes". Only the answer
// is trimmed, and the first match wins.
QString matchButton(const QStringList& buttons, const QString& answer) {
  const QString wanted = QString(answer).remove(QLatin1Char('&')).trimmed();
  for (const QString& button : buttons) {
    if (QString(button).remove(QLatin1Char('&')).compare(wanted, Qt::CaseInsensitive) == 0) return button;
  }
  return QString();
}

// Just the pointer is kept, so a sink must stay alive until another one or nullptr replaces it.
void setMessageSink(MessageSink* sink) { installedSink.store(sink); }

MessageSink& messageSink() {
  MessageSink* sink = installedSink.load();
  return sink ? *sink : defaultSink();
}

void msgInfo(const QString& title, const QString& text) { messageSink().info(title, text); }

void msgNotice(const QString& title, const QString& text) { messageSink().notice(title, text); }

void message(const QString& text) { messageSink().status(text); }

QString ask(const QString& title, const QString& text, const QStringList& buttons, const QString& defaultButton) {
  return messageSink().ask(title, text, buttons, defaultButton);
}

}  // namespace host
