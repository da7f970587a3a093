#pragma once
// Saved or logged FINDER criteria run again (host/searches/searchrunner.h). When a
// record form is open, its Find is pressed, as the user would: FINDER opens with
// blank criteria, the saved ones are set and Run Search is pressed; when the user
// closes FINDER with Done, the record form is put on the hits as after any Find.
// With no record form open, FINDER is opened on its own, filled and run the same way.
// The run is FINDER's own, so it shows its boxes and is logged as every run is.

#include <QString>

namespace search {

// Runs the criteria text (host/searches/criteriatext.h); false with the reason for a
// text that does not read or names a field FINDER does not have, or when FINDER
// cannot open.
bool runSavedCriteria(const QString& text, QString* failure);
// Makes runSavedCriteria the host's runner of criteria searches.
void registerCriteriaRunner();

}  // namespace search
