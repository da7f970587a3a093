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

void RecordingSink::info(const QString& title, const QString& text) { entries_.append({Entry::Box, title, text}); }

void RecordingSink::status(const QString& text) {
  status_ = text;
  entries_.append({Entry::Status, QString(), text});
}

void RecordingSink::printed(const QString& report, const QString& output) {
  entries_.append({Entry::Print, report, output});
}

void RecordingSink::clear() {
  entries_.clear();
  status_.clear();
}

void setMessageSink(MessageSink* sink) { installedSink.store(sink); }

MessageSink& messageSink() {
  MessageSink* sink = installedSink.load();
  return sink ? *sink : defaultSink();
}

void msgInfo(const QString& title, const QString& text) { messageSink().info(title, text); }

void message(const QString& text) { messageSink().status(text); }

}  // namespace host
