#pragma once
// A record form opened on a catalogue, with the message sink recording every box,
// status text and print. The form is registered as the executable registers it.

#include <gtest/gtest.h>

#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/messages/messages.h"
#include "tests/records/catalogfixture.h"

namespace testing_records {

// The record lock wait (QUENNET_LOCK_WAIT_MS) for one test, cleared at its end: a
// test about a refusal waits a short time for the lock it holds on purpose.
class LockWait {
 public:
  explicit LockWait(int milliseconds) { qputenv("QUENNET_LOCK_WAIT_MS", QByteArray::number(milliseconds)); }
  ~LockWait() { qunsetenv("QUENNET_LOCK_WAIT_MS"); }
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens "XavDesk.FDL"; its page handlers run.
  host::Form& openForm();
  // The open search form FINDER, or nullptr.
  static host::Form* finder();
  // Pushes Find; while the record form waits, the user types the title criterion
  // into FINDER, runs the search (unless title is null) and presses Done; with
  // alsoWriteHits, those IDs are added to the hit table before Done. Returns false
  // when FINDER did not open.
  bool find(host::Form& desk, const QString& title, const QList<qint64>& alsoWriteHits = {});
  // Boxes shown since the last clear, as "TITLE: text".
  QStringList boxes() const;
  // Question boxes asked since the last clear, as "TITLE: text -> answer taken".
  QStringList questions() const;
  QStringList statusTexts() const;
  QStringList printOutputs() const;

  Catalogue catalogue_;
  host::RecordingSink sink_;
  host::FormHandle handle_;
};

}  // namespace testing_records
