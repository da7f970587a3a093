#pragma once
// WORKPREP: copies the five work-table templates from the working directory into the
// private directory (":PRIV:"), one after the other. Each step shows its status text
// first; the first copy that fails is reported in a box titled "ERROR" and ends the
// run, leaving later steps unattempted; five successes end with "DONE" / "Copy
// Completed!". The status line is not cleared afterwards. The failure box adds, on a
// line of its own, the table engine's reason, which names the folder at fault: the
// working directory when a template is missing or unreadable, the private one when
// the copy cannot be written there.

#include "host/forms/formregistry.h"

namespace shell {

class WorkprepScript : public host::Script {
 public:
  void run(const host::Event& event) override;

  // The tables copied, in step order ("OneRecrd.DB", ...).
  static const QStringList& workTables();

  // What start-up does in WORKPREP's stead for a private folder that it has not
  // prepared: each work table that is missing there, or is no whole table, is copied
  // from its template, without status texts or boxes. Tables that are whole are left
  // as they are, and a template that is missing or damaged is skipped (the catalogue
  // check reports it). False when a copy failed; *failures then holds one reason a
  // table.
  static bool prepareMissingWorkTables(QStringList* failures);
};

}  // namespace shell
