#pragma once
// Deleting a form's master record in edit mode, as the host's Edit > Delete Document
// and Ctrl+Delete do. The record goes together with the rows of the form's linked
// table frames that belong to it, in one change of the table engine
// (host/tables/linkeddelete.h), so no module needs code of its own for it.
//
// The user is asked first ("Delete document 12 and its 5 manufacturer, keyword and
// name entries?"; Yes or No, No the default), after the engine has checked that the
// record is still as shown and that no other user holds its lock: a refusal is shown
// in a box "ERROR" with the reason (the holder's name) and nothing changes. On Yes
// what the user typed into the record or its rows is dropped, the record and its
// rows are deleted, and the view shows the record that took its place (the next
// one; the new last after the last; none after the only one), its count following.
// Internal to the forms runtime.

#include <QString>
#include <QStringList>

namespace host {

class FormRuntime;

// The question: "Delete RECORDNAME KEY and its COUNT A, B and C entries?", or
// "Delete RECORDNAME KEY?" when the form has no linked frames.
QString deletionQuestion(const QString& recordName, const QString& key, qint64 count, const QStringList& entryNames);

// Asks and deletes as above. True when the record was deleted.
bool deleteMasterRecord(FormRuntime& runtime);

}  // namespace host
