#include "search/searchmodule.h"

#include "host/forms/formregistry.h"
#include "search/finder.h"
#include "search/procwait.h"
#include "search/savedcriteria.h"

void registerSearchModule() {
  host::FormRegistry& registry = host::FormRegistry::instance();
  registry.registerForm(QStringLiteral("Finder.FDL"), [] { return new search::FinderForm; });
  registry.registerForm(QStringLiteral("ProcWait.FDL"), [] { return new search::ProcWaitForm; });
  search::registerCriteriaRunner();
}
