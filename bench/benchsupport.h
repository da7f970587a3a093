#pragma once
// What the measurements share: pointing the host at a catalogue, finding a form's
// buttons, and reading a work table's IDs.

#include <QList>
#include <QString>

class QAbstractButton;

namespace host {
class Form;
}

namespace bench {

// Registers every module once and points the session at directory (private folder
// directory/bench-private, prepared as WORKPREP prepares it).
void useCatalogue(const QString& directory);

// The open form registered as fileName, or nullptr.
host::Form* openForm(const QString& fileName);

// The button named, or captioned, `button` on the form; nullptr when none.
QAbstractButton* findButton(host::Form& form, const QString& button);
// Pushes it as a user would; throws when there is none.
void push(host::Form& form, const QString& button);

// The IDs of a table ("ID" field), sorted.
QList<qint64> tableIds(const QString& tableName);

}  // namespace bench
