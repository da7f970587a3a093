#pragma once
// The catalogue as the transfer code sees it (host/transfer/cataloguelayout.h): the
// main table, its three detail tables shown as the columns Manufacturers, Keywords
// and Names, the lookup lists their values are checked against, the counter and
// the date fields, all by the names the records module gives them.

#include <QStringList>

#include "host/transfer/cataloguelayout.h"

host::CatalogueLayout catalogueLayout();

// The file names of every catalogue table, which a backup must hold to restore.
QStringList catalogueTableNames();
