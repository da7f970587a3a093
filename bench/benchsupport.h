#pragma once
// What the measurements share: pointing the host at a catalogue, finding a form's
// buttons, and reading a work table's IDs.

#include <QList>
#include <QString>

#include "bench/benchcatalogue.h"

class QAbstractButton;

namespace host {
class Form;
}

namespace bench {

// Registers every module once and points the session at the catalogue, on its store,
// with the private space of this process (benchcatalogue.h: suffix), prepared as
// WORKPREP prepares it. Throws when the catalogue cannot be opened.
void useCatalogue(const Catalogue& catalogue, const QString& privateSuffix = {});

// The open form registered as fileName, or nullptr.
host::Form* openForm(const QString& fileName);

// The button named, or captioned, `button` on the form; nullptr when none.
QAbstractButton* findButton(host::Form& form, const QString& button);
// Pushes it as a user would; throws when there is none.
void push(host::Form& form, const QString& button);

// The IDs of a table ("ID" field), sorted.
QList<qint64> tableIds(const QString& tableName);

}  // namespace bench
