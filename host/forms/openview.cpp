/*
 * Walks the open forms from the end of the list and copies out the filter of the first open master
 * view that answers to the table.
 */
#include "host/forms/openview.h"

#include "host/forms/formhost.h"
#include "host/forms/formruntime.h"
#include "host/forms/masterview.h"

namespace host {

bool openViewFilter(const QString& tableName, GenFilter* filter) {
  const QList<Form*> forms = openForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    const MasterView* master = (*it)->runtime()->master();
    if (master && master->isOpen() && master->answersTo(tableName)) {
      *filter = master->filter();
      return true;
    }
  }
  return false;
}

}  // namespace host
