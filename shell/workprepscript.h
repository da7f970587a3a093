#pragma once
// WORKPREP: copies the five work-table templates from the working directory into the
// private directory (":PRIV:"), one after the other. Each step shows its status text
// first; the first copy that fails is reported in a box titled "ERROR" and ends the
// run, leaving later steps unattempted; five successes end with "DONE" / "Copy
// Completed!". The status line is not cleared afterwards.

#include "host/forms/formregistry.h"

namespace shell {

class WorkprepScript : public host::Script {
 public:
  void run(const host::Event& event) override;

  // The tables copied, in step order ("OneRecrd.DB", ...).
  static const QStringList& workTables();
};

}  // namespace shell
