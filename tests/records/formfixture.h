#pragma once
// A record form opened on a catalogue, with the message sink recording every box,
// status text and print. The form is registered as the executable registers it.

#include <gtest/gtest.h>

#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/messages/messages.h"
#include "tests/records/catalogfixture.h"

namespace testing_records {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens "XavDesk.FDL"; its page handlers run.
  host::Form& openForm();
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
