#pragma once
// `quennet init postgresql://HOST/DB [--demo N] [--team ROLE]`: a new catalogue on a
// server instead of in a folder. The catalogue's schema, text functions and registry,
// every table, the counter and the seeded lists, and the demo documents go in by the
// server store's catalogue load (host/store/server/catalogueload.h): COPY, one
// transaction for all, so a failure leaves nothing on the server. The forms and the
// report template stay files beside the program. Returns the exit status.

#include <QString>
#include <QTextStream>

#include "records/catalogue.h"

int initServerCatalogue(const QString& target, const QString& teamRole, int demoCount, const records::SeedLists& seeds,
                        QTextStream& out, QTextStream& err);
