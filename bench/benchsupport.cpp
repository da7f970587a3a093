/*
 * Opens a catalogue for a measurement and works its forms by pushing their buttons. useCatalogue
 * comes first: it registers the modules, chooses the store and prepares the work tables that the
 * rest relies on. It and push throw when they cannot go on, whereas openForm and findButton return
 * null and tableIds an empty list.
 */
#include "bench/benchsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "editors/editorsmodule.h"
#include "host/forms/form.h"
#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/session.h"
#include "host/tables/storechoice.h"
#include "host/tables/tcursor.h"
#include "menu/menumodule.h"
#include "records/recordsmodule.h"
#include "search/searchmodule.h"
#include "shell/shellmodule.h"

namespace bench {

void useCatalogue(const Catalogue& catalogue, const QString& privateSuffix) {
  static bool registered = false;
  // The modules are registered once in a process, so useCatalogue can be called again for another
  // catalogue.
  if (!registered) {
    registerShellModule();
    registerMenuModule();
    registerRecordsModule();
    registerSearchModule();
    registerEditorsModule();
    registered = true;
  }
  // Forms and report templates are read from the folder on either store.
  host::Session::current().setWorkDir(catalogue.folder);
  if (catalogue.onServer()) {
    // The schema names are passed through the environment, so both are set before the server
    // catalogue is opened.
    qputenv("QUENNET_SCHEMA", catalogue.schema.toUtf8());
    qputenv("QUENNET_PRIVATE_SCHEMA", privateSchema(catalogue, privateSuffix).toUtf8());
    host::Status why;
    if (!host::openServerCatalogue(benchServer(), &why))
      throw std::runtime_error(("cannot open the catalogue on the server: " + why.message()).toStdString());
  } else {
    // Chosen explicitly, since an earlier call may have switched to the server.
    host::useFolderStore();
    host::Session::current().setPrivDir(privateFolder(catalogue, privateSuffix));
  }
  // Runs last, when the store and the private space are both settled.
  if (!host::runScript(QStringLiteral("WORKPREP"))) throw std::runtime_error("WORKPREP is not registered");
}

host::Form* openForm(const QString& fileName) {
  for (host::Form* form : host::openForms()) {
    if (form->fileName().compare(fileName, Qt::CaseInsensitive) == 0) return form;
  }
  return nullptr;
}

QAbstractButton* findButton(host::Form& form, const QString& button) {
  const QList<QAbstractButton*> buttons = form.page()->findChildren<QAbstractButton*>();
  // Object names are tried on all buttons before any caption, so a caption cannot win over another
  // button's name. A caption must match in full, with its "&" if it has one.
  for (QAbstractButton* candidate : buttons) {
    if (candidate->objectName() == button) return candidate;
  }
  for (QAbstractButton* candidate : buttons) {
    if (candidate->text() == button) return candidate;
  }
  return nullptr;
}

void push(host::Form& form, const QString& button) {
  QAbstractButton* target = findButton(form, button);
  if (!target) throw std::runtime_error(("no button " + button).toStdString());
  target->click();
}

QList<qint64> tableIds(const QString& tableName) {
  host::tCursor cursor;
  QList<qint64> ids;
  // A table that cannot be opened gives the same empty list as a table without records.
  if (!cursor.open(tableName)) return ids;
  cursor.scan([&] {
    ids << cursor.fieldValue(QStringLiteral("ID")).toLongLong();
    return true;
  });
  cursor.close();
  // Sorted so that lists from different stores can be compared, whatever order the scan gave.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace bench
