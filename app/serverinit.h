#pragma once
// `quennet init postgresql://HOST/DB [--demo N] [--team ROLE]`: a new catalogue on a
// server instead of in a folder. The catalogue's schema, text functions and registry
// are made first (host/tables/storechoice.h), then every table, the counter and the
// seeded lists, and the demo documents, written through the store's bulk writer, one
// transaction a table. The forms and the report template stay files beside the
// program. Returns the exit status.

#include <QString>
#include <QTextStream>

#include "records/catalogue.h"

int initServerCatalogue(const QString& target, const QString& teamRole, int demoCount, const records::SeedLists& seeds,
                        QTextStream& out, QTextStream& err);
