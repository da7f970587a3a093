#include "host/forms/pendingchange.h"

#include "host/messages/messages.h"

namespace host {

namespace {

const QString kTitle = QStringLiteral("ATTENTION");

QString conflictText(const Status& why, bool stillThere) {
  const QString keep =
      stillThere ? QStringLiteral("Keep Editing: go on; leaving the record saves your changes over theirs.")
                 : QStringLiteral("Keep Editing: your text stays on screen; it cannot be saved to this record.");
  return why.message() + QStringLiteral("\n\n") + keep + QStringLiteral("\nDrop Change: forget your changes.");
}

QString closingText(const Status& why) {
  return QStringLiteral(
             "Your change cannot be saved:\n%1\n\nDrop Change: close without it.\nKeep Editing: stay and put it"
             " right.")
      .arg(why.message());
}

}  // namespace

QString refusalText(const Status& why) {
  if (why.code() == StatusCode::Locked)
    return why.message() + QStringLiteral("\nWhat you typed is kept; Esc drops it.");
  // A value the field cannot hold (a letter in a number, a date that cannot exist).
  if (why.code() == StatusCode::InvalidValue)
    return why.message() + QStringLiteral("\nPut it right, or press Esc to drop the change.");
  return why.message();
}

bool postOrAsk(PendingChange& change, bool closing) {
  if (change.postChange()) return true;
  const Status why = change.changeError();
  const QString keep = QString::fromLatin1(kKeepEditing);
  const QString drop = QString::fromLatin1(kDropChange);
  // Starting from keep means the plain error box, which asks nothing, ends in false with the
  // change still pending.
  QString answer = keep;
  // Conflict is tested before closing, so a form that closes on a conflict asks the conflict
  // question and not the closing one.
  if (why.code() == StatusCode::Conflict) {
    // The record as it now stands is shown, under what the user typed, while he
    // chooses; dropping the change forgets the typing as well.
    const bool stillThere = change.keepEditing();
    answer = ask(kTitle, conflictText(why, stillThere), {keep, drop}, keep);
  } else if (closing) {
    answer = ask(kTitle, closingText(why), {keep, drop}, keep);
  } else {
    msgInfo(QStringLiteral("ERROR"), refusalText(why));
  }
  if (answer == drop) {
    change.dropChange();
    return true;
  }
  return false;
}

}  // namespace host
