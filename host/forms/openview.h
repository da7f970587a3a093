#pragma once
// Which records of a table the user has in view: the filter of the view that an
// open form shows of the table as its master table (a search's hits, say). The host
// window's commands that work on "the records shown" (export) ask here.

#include <QString>

#include "host/tables/tcursor.h"

namespace host {

// The filter of the most recently opened form whose master table is tableName (a
// name or a data-model name, any case). False, *filter untouched, when no open form
// shows the table.
bool openViewFilter(const QString& tableName, GenFilter* filter);

}  // namespace host
