#pragma once
// Which forms offer the host command "Show as List", and the columns of each list:
// the document record form (XavDesk.FDL) lists ID, the date as the form shows it,
// Item Type, Title, Source, Court, Case Num, Case Name, and the manufacturers,
// keywords and names of each document.

#include <QList>
#include <QString>

#include "host/forms/recordlistmodel.h"

// The list's columns for the form with this file name; empty when the form has none.
QList<host::RecordListColumn> recordListColumns(const QString& formFileName);
