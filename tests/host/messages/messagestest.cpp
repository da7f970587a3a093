// Boxes and status texts reach the installed sink, in order; without one they are kept
// by the default recording sink.

#include <gtest/gtest.h>

#include "host/messages/messages.h"

namespace {

// Checks which sink gets the messages and what a recording sink keeps of them. The functions
// message, msgInfo and ask go to the sink set with setMessageSink, which is shared by the whole
// process. Each test therefore sets nullptr again while its local sink still exists, or later
// messages would go to a destroyed object. The default sink outlives the tests and is cleared
// before its entries are counted.
TEST(MessagesTest, InstalledSinkRecordsBoxesStatusAndPrintsInOrder) {
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  host::message(QStringLiteral("CLEANUP!"));
  host::msgInfo(QStringLiteral("ATTENTION"), QStringLiteral("3 Matching records\nwere found!"));
  // Called on the sink itself, yet it joins the same list, between the box and the last status.
  sink.printed(QStringLiteral("OneRecrd.RDL"), QStringLiteral("/tmp/x.pdf"));
  // Neither the box nor the print has changed the status.
  EXPECT_EQ(sink.currentStatus(), QStringLiteral("CLEANUP!"));
  host::message(QString());
  // Done before the first ASSERT, which on failure would leave the test with the local sink still
  // installed.
  host::setMessageSink(nullptr);

  using Entry = host::RecordingSink::Entry;
  ASSERT_EQ(sink.entries().size(), 4);
  EXPECT_EQ(sink.entries()[0].kind, Entry::Status);
  EXPECT_EQ(sink.entries()[0].text, QStringLiteral("CLEANUP!"));
  EXPECT_EQ(sink.entries()[1].kind, Entry::Box);
  EXPECT_EQ(sink.entries()[1].title, QStringLiteral("ATTENTION"));
  EXPECT_EQ(sink.entries()[1].text, QStringLiteral("3 Matching records\nwere found!"));
  EXPECT_EQ(sink.entries()[2].kind, Entry::Print);
  EXPECT_EQ(sink.entries()[2].title, QStringLiteral("OneRecrd.RDL"));
  EXPECT_EQ(sink.entries()[2].text, QStringLiteral("/tmp/x.pdf"));
  EXPECT_EQ(sink.entries()[3].kind, Entry::Status);
  EXPECT_EQ(sink.currentStatus(), QString()) << "\"\" clears the status line";

  sink.clear();
  EXPECT_TRUE(sink.entries().isEmpty());
}

TEST(MessagesTest, WithoutAnInstalledSinkTheDefaultKeepsTheMessages) {
  host::setMessageSink(nullptr);
  // The pointer form of the cast gives null for another class of sink, where the reference form
  // would throw.
  auto* fallback = dynamic_cast<host::RecordingSink*>(&host::messageSink());
  ASSERT_NE(fallback, nullptr);
  fallback->clear();
  host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Start Date : 02/30/93\nIs INVALID!"));
  ASSERT_EQ(fallback->entries().size(), 1);
  EXPECT_EQ(fallback->entries()[0].title, QStringLiteral("ERROR"));

  host::RecordingSink mine;
  host::setMessageSink(&mine);
  host::message(QStringLiteral("busy"));
  host::setMessageSink(nullptr);
  EXPECT_EQ(mine.entries().size(), 1);
  EXPECT_EQ(fallback->entries().size(), 1) << "an installed sink takes the messages, not the default";
  EXPECT_EQ(&host::messageSink(), fallback) << "nullptr restores the default";
}

TEST(MessagesTest, QuestionsTakeTheQueuedAnswerOrTheButtonThatChangesNothing) {
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  const QStringList buttons{QStringLiteral("Drop Change"), QStringLiteral("Keep Editing")};
  // Answers are used up in order: q1 takes this one, q2 takes "Maybe" and q3 finds the queue
  // empty.
  sink.queueAnswer(QStringLiteral("drop change"));  // matched ignoring case
  sink.queueAnswer(QStringLiteral("Maybe"));        // no such button: the default
  const QString safe = QStringLiteral("Keep Editing");
  // The result is the button's own spelling, not that of the queued answer.
  EXPECT_EQ(host::ask(QStringLiteral("ATTENTION"), QStringLiteral("q1"), buttons, safe), QStringLiteral("Drop Change"));
  EXPECT_EQ(host::ask(QStringLiteral("ATTENTION"), QStringLiteral("q2"), buttons, safe), safe);
  EXPECT_EQ(host::ask(QStringLiteral("ATTENTION"), QStringLiteral("q3"), buttons, safe), safe) << "nothing queued";
  host::setMessageSink(nullptr);
  ASSERT_EQ(sink.entries().size(), 3);
  EXPECT_EQ(sink.entries()[0].kind, host::RecordingSink::Entry::Question);
  EXPECT_EQ(sink.entries()[0].text, QStringLiteral("q1"));
  EXPECT_EQ(sink.entries()[0].answer, QStringLiteral("Drop Change"));
  // Case and the & mark are ignored in matching, but the button text comes back with its &.
  EXPECT_EQ(host::matchButton({QStringLiteral("&Yes"), QStringLiteral("&No")}, QStringLiteral("no")),
            QStringLiteral("&No"));
}

}  // namespace
