#pragma once
// How a record form shows a document's date: a part not given (stored 0) is shown
// blank, so that "0/0/1993" never reads as a date, and a record whose stored date
// cannot exist (kept from before the rule, host/store/recordrules.h) is said on the
// status line while it is shown. Internal to the forms runtime.

#include <QString>
#include <QVariant>
#include <QVector>

#include "host/forms/form.h"
#include "host/store/tablestructure.h"

namespace host {

// The text a bound field shows for text read from its record: "" for 0 in a field of
// the display format "MonthDay" (a month, day or year not given), else text.
QString shownFieldText(const FieldSpec& design, const QString& text);

// "" when the record's date can exist (or the table carries none), else the status
// line's text: what is wrong and that nothing was changed.
QString storedDateNotice(const TableStructure& structure, const QVector<QVariant>& record);

}  // namespace host
