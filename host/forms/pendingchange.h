#pragma once
// PendingChange: what a form holds while its user changes a record (the record
// form's view) or a row (a table frame), and postOrAsk: the one way such a change is
// written when the user leaves it, the form closes or a handler needs it posted.
//
// A change the table refuses is never a trap: the user is told why and chooses.
// When another user changed or deleted the record since it was read, a question
// offers to keep editing (over the record as it now stands) or to drop the change;
// when the form is closing, any refusal asks whether to drop the change and close;
// any other refusal is shown in an "ERROR" box and the change stays, for the user to
// put right or drop with Esc. Internal to the forms runtime.

#include "host/status.h"

namespace host {

class PendingChange {
 public:
  virtual ~PendingChange() = default;
  // Writes the change (true when nothing is pending); false with the reason in
  // changeError(), everything typed kept.
  virtual bool postChange() = 0;
  virtual Status changeError() const = 0;
  // After a Conflict: the record as it now stands, with the user's changes over
  // it, so that the next post writes them. False when the record is gone.
  virtual bool keepEditing() = 0;
  // Forgets the change, frees its lock and shows the record as it now stands.
  virtual void dropChange() = 0;
};

// The question's buttons.
inline const char* const kKeepEditing = "Keep Editing";
inline const char* const kDropChange = "Drop Change";

// The text of an "ERROR" box for a refused change: the reason, and for a lock held
// elsewhere or a value the field cannot hold that the typing is kept and how to drop
// it.
QString refusalText(const Status& why);

// Posts the change; when it is refused, tells the user and does what he chose (after
// a Conflict the record as it now stands is taken at once, see keepEditing). True
// when the change was posted or dropped (the move, close or handler may go on).
bool postOrAsk(PendingChange& change, bool closing);

}  // namespace host
