#include "tests/records/formfixture.h"

#include <QCoreApplication>

#include "app/modules.h"

namespace testing_records {

void FormTest::SetUp() {
  ASSERT_TRUE(catalogue_.isValid());
  registerModules();
  host::setMessageSink(&sink_);
}

void FormTest::TearDown() {
  if (handle_.isOpen()) handle_.close();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  host::setMessageSink(nullptr);
}

host::Form& FormTest::openForm() {
  EXPECT_TRUE(handle_.open(QStringLiteral("XavDesk.FDL")));
  sink_.clear();
  return *handle_.form();
}

QStringList FormTest::questions() const {
  QStringList list;
  for (const host::RecordingSink::Entry& entry : sink_.entries()) {
    if (entry.kind == host::RecordingSink::Entry::Question)
      list.append(entry.title + QStringLiteral(": ") + entry.text + QStringLiteral(" -> ") + entry.answer);
  }
  return list;
}

QStringList FormTest::boxes() const {
  QStringList result;
  for (const auto& entry : sink_.entries())
    if (entry.kind == host::RecordingSink::Entry::Box) result << entry.title + QStringLiteral(": ") + entry.text;
  return result;
}

QStringList FormTest::statusTexts() const {
  QStringList result;
  for (const auto& entry : sink_.entries())
    if (entry.kind == host::RecordingSink::Entry::Status) result << entry.text;
  return result;
}

QStringList FormTest::printOutputs() const {
  QStringList result;
  for (const auto& entry : sink_.entries())
    if (entry.kind == host::RecordingSink::Entry::Print) result << entry.text;
  return result;
}

}  // namespace testing_records
