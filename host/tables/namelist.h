#pragma once
// Names a lookup list gives its values: a list such as the manufacturers' holds a
// code and a name in each record, and wherever a person reads a code the name is
// shown beside it. Read once per use through a cursor; small lists only.

#include <QHash>
#include <QString>

#include "host/status.h"

namespace host {

// The names of the list's values: value (upper case) -> nameField's text, for every
// record whose value and name are not blank. False with the reason in *error when the
// table cannot be read or lacks one of the fields.
bool readNameList(const QString& table, const QString& valueField, const QString& nameField,
                  QHash<QString, QString>* names, Status* error);

// The name names gives value (any case), or value itself when it gives none.
QString nameOrValue(const QString& value, const QHash<QString, QString>& names);

}  // namespace host
