#pragma once
// The "Manufacturer", "KeyWord" and "Name" steps of the search run: one procedure
// with three parameter sets. Each keeps, of the documents in the hit table, those
// that carry a detail entry matching one of the (up to five) values entered for its
// kind: the values are alternatives, the passes follow one another (AND).
//
// The pass collects, for each value entered, the hits that carry a matching entry in
// the pass table ":PRIV:SrchHit2.DB" (once per matching entry), as one join of the
// hit table with the detail table (search/tablework.h); a QBE join then replaces
// the hit table by the distinct IDs. Comparisons ignore case; a name entry matches
// when it contains the value as typed
// ("DR." and "A..B" are searched for as they stand, as a title's value is). Values entered that no hit carries leave no
// document; a join that fails is reported ("Query Failed!") and ends the run with none. A pass with no value entered
// leaves the hit table as it is, and needs no detail table. A table that cannot be used ends the run as stepfailure.h
// says.

#include <QList>
#include <QString>

#include "search/searchstate.h"

namespace search {

struct DetailPass {
  QString step;          // "Manufacturer"
  QString checkingText;  // wait text while collecting
  QString detailTable;   // "TavoManu.DB"; field 1 is the document's ID
  QString detailField;   // "MFGABBREV"
  QString fieldPrefix;   // criteria fields fieldPrefix + 1..5 ("Manuf1")
  enum class Match { Equal, Contains } match;
  QString joiningText;  // wait text while the join runs
  QString nextStep;
};

// The three passes in the order the run takes them.
const QList<DetailPass>& detailPasses();

// The join that keeps the pass table's IDs that stand in the hit table, each once.
QString joinQueryText();

void runDetailPass(const DetailPass& pass, SearchVars& vars, SearchContext& context);

}  // namespace search
