/*
 * Opens one record form per test and reads what happened back out of a shared message sink. SetUp
 * has to pass first, because it registers the forms and installs the sink. The readers boxes,
 * questions, statusTexts and printOutputs each filter the same sink entries by kind and keep their
 * recorded order. A search needs two forms at once, so a timer acts on the second while the button
 * push on the first is still running.
 */
#include "tests/records/formfixture.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "app/modules.h"
#include "host/forms/formhost.h"
#include "host/tables/tcursor.h"

namespace testing_records {

void FormTest::SetUp() {
  if (onServerStore() && !host::testing::ServerCatalogue::serverRuns())
    GTEST_SKIP() << "No test server: QUENNET_TEST_SERVER is not set (scripts/test starts one)";
  ASSERT_TRUE(catalogue_.isValid());
  registerModules();
  host::setMessageSink(&sink_);
}

void FormTest::TearDown() {
  // TearDown also runs after a skipped or failed SetUp, when no form was opened.
  if (handle_.isOpen()) handle_.close();
  QCoreApplication::processEvents();
  // processEvents does not deliver deferred deletes outside a running event loop, so they are sent
  // explicitly, while the sink is still installed.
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

host::Form* FormTest::finder() {
  for (host::Form* form : host::openForms())
    if (form->fileName().compare(QLatin1String("Finder.FDL"), Qt::CaseInsensitive) == 0) return form;
  return nullptr;
}

bool FormTest::find(host::Form& desk, const QString& title, const QList<qint64>& alsoWriteHits) {
  auto finderSeen = std::make_shared<bool>(false);
  // Queued before the push because the push waits on the search form. The shared flag stays valid
  // however late the timer fires.
  QTimer::singleShot(0, [finderSeen, title, alsoWriteHits] {
    host::Form* form = finder();
    if (!form) return;
    *finderSeen = true;
    // Null skips the search, while an empty but non-null title still runs it.
    if (!title.isNull()) {
      EXPECT_TRUE(form->setValue(QStringLiteral("DocumentTitle"), title));
      push(*form, QStringLiteral("RunSearchButton"));
    }
    if (!alsoWriteHits.isEmpty()) {
      host::tCursor hits;
      EXPECT_TRUE(hits.open(QStringLiteral(":PRIV:SrchHits.DB")) && hits.edit());
      for (qint64 id : alsoWriteHits) EXPECT_TRUE(hits.insertRecord() && hits.setFieldValue(1, id));
      EXPECT_TRUE(hits.close());
    }
    push(*form, QStringLiteral("DoneButton"));
  });
  push(desk, QStringLiteral("Find"));
  QCoreApplication::processEvents();  // a timer that found no FINDER to act on
  // Also false when the search form is still open after Done.
  return *finderSeen && !finder();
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
