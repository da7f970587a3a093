/*
 * Maps names to factories that make forms and scripts on demand. The maps sit in one static
 * Entries object outside the class and are keyed by a normalised name, while parallel maps keep
 * the spelling given at registration for listing. A successful lookup calls the factory each time,
 * and runScript makes a script, runs it once and destroys it.
 */
#include "host/forms/formregistry.h"

#include <QMap>
#include <exception>

#include "host/forms/form.h"

namespace host {

namespace {

struct Entries {
  QMap<QString, FormRegistry::FormFactory> forms;
  QMap<QString, FormRegistry::ScriptFactory> scripts;
  QMap<QString, QString> formNames;    // key -> file name as registered
  QMap<QString, QString> scriptNames;  // key -> name as registered
};

// Built on first use, so a registration made during static initialisation finds the maps ready.
Entries& entries() {
  static Entries all;
  return all;
}

// Both " XavDesk.fdl " and "xavdesk.FDL" give "XAVDESK.FDL".
QString keyOf(const QString& name) { return name.trimmed().toUpper(); }

}  // namespace

FormRegistry& FormRegistry::instance() {
  static FormRegistry registry;
  return registry;
}

void FormRegistry::registerForm(const QString& fileName, FormFactory factory) {
  // insert() replaces, so the last registration under a key wins, spelling included.
  entries().forms.insert(keyOf(fileName), std::move(factory));
  entries().formNames.insert(keyOf(fileName), fileName);
}

void FormRegistry::registerScript(const QString& name, ScriptFactory factory) {
  entries().scripts.insert(keyOf(name), std::move(factory));
  entries().scriptNames.insert(keyOf(name), name);
}

QStringList FormRegistry::formNames() const { return entries().formNames.values(); }

QStringList FormRegistry::scriptNames() const { return entries().scriptNames.values(); }

Form* FormRegistry::createForm(const QString& fileName) const {
  const auto found = entries().forms.constFind(keyOf(fileName));
  // An empty factory counts as unregistered, since calling an empty std::function throws.
  if (found == entries().forms.constEnd() || !found.value()) return nullptr;
  return found.value()();
}

std::unique_ptr<Script> FormRegistry::createScript(const QString& name) const {
  const auto found = entries().scripts.constFind(keyOf(name));
  if (found == entries().scripts.constEnd() || !found.value()) return nullptr;
  return found.value()();
}

bool FormRegistry::hasForm(const QString& fileName) const { return entries().forms.contains(keyOf(fileName)); }
bool FormRegistry::hasScript(const QString& name) const { return entries().scripts.contains(keyOf(name)); }

// Forms and scripts have separate maps, so one name can stand for both; this removes both.
void FormRegistry::unregister(const QString& name) {
  entries().forms.remove(keyOf(name));
  entries().formNames.remove(keyOf(name));
  entries().scripts.remove(keyOf(name));
  entries().scriptNames.remove(keyOf(name));
}

bool runScript(const QString& name) {
  std::unique_ptr<Script> script = FormRegistry::instance().createScript(name);
  if (!script) return false;
  try {
    script->run(Event());
  } catch (const std::exception& error) {
    qWarning("%s: the script failed: %s", qPrintable(name), error.what());
  } catch (...) {
    qWarning("%s: the script failed", qPrintable(name));
  }
  // True means the script was found, even when it threw.
  return true;
}

}  // namespace host
