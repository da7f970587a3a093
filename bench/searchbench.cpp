/*
 * Fills the search form with one mix of criteria and runs the search by pushing the form's own
 * buttons. The form stays open from one run to the next until closeFinder, and hitIds reads what
 * the latest run left in the private hit table.
 */
#include "bench/searchbench.h"

#include <stdexcept>

#include "bench/benchsupport.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"

namespace bench {

namespace {
host::FormHandle finder;
}

void runSearch(const SearchMix& mix) {
  if (!finder.isOpen() && !finder.open(QStringLiteral("Finder.FDL")))
    throw std::runtime_error("cannot open Finder.FDL");
  host::Form& form = *finder.form();
  // The form is reused and set skips empty values, so without this push criteria of an earlier mix
  // could stay in force.
  push(form, QStringLiteral("ResetSearchButton"));
  auto set = [&](const char* field, const QString& value) {
    if (!value.isEmpty() && !form.setValue(QString::fromLatin1(field), value)) {
      throw std::runtime_error(std::string("cannot set ") + field);
    }
  };
  set("DocumentTitle", mix.title);
  if (mix.startYear) set("StartYear", QString::number(mix.startYear));
  if (mix.endYear) set("EndYear", QString::number(mix.endYear));
  // Field names count from 1: the manufacturer at index 0 goes to Manuf1, the next to Manuf2.
  for (int i = 0; i < mix.manufacturers.size(); ++i)
    set(qPrintable(QStringLiteral("Manuf%1").arg(i + 1)), mix.manufacturers[i]);
  set("KeyWord1", mix.keyword);
  set("DocName1", mix.name_);
  push(form, QStringLiteral("RunSearchButton"));
}

QList<qint64> hitIds() { return tableIds(QStringLiteral(":PRIV:SrchHits.DB")); }

void closeFinder() {
  if (finder.isOpen()) finder.close();
}

}  // namespace bench
