#pragma once
// The wait form "ProcWait.FDL": a small window that shows what the search run is
// doing. Its field "WAITMESSAGE" holds the current step's text and a busy indicator
// moves beside it. The run opens it without waiting, sets the text between steps
// through showWaitText, and closes it at the end.

#include "host/forms/form.h"
#include "host/forms/formhandle.h"

namespace search {

class ProcWaitForm : public host::Form {
  Q_OBJECT
 public:
  ProcWaitForm();
};

// Sets the wait form's "WAITMESSAGE" to text and repaints it at once, so the user
// sees the search move while the run keeps the event loop busy. User input stays
// queued meanwhile: a second Run Search cannot start inside a run. Does nothing when
// the wait form is not open.
void showWaitText(host::FormHandle& waitForm, const QString& text);

}  // namespace search
