#pragma once
// The registry of forms and scripts by file name, matched without regard to case.
// The executable registers the modules at start-up; the host knows no module.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "host/forms/event.h"

namespace host {

class Form;

// A script module: one run handler.
class Script {
 public:
  virtual ~Script() = default;
  virtual void run(const Event& event) = 0;
};

class FormRegistry {
 public:
  using FormFactory = std::function<Form*()>;
  using ScriptFactory = std::function<std::unique_ptr<Script>()>;

  static FormRegistry& instance();

  void registerForm(const QString& fileName, FormFactory factory);  // "XavDesk.FDL"
  void registerScript(const QString& name, ScriptFactory factory);  // "KICKOFF"
  // nullptr when not registered.
  Form* createForm(const QString& fileName) const;
  std::unique_ptr<Script> createScript(const QString& name) const;
  bool hasForm(const QString& fileName) const;
  bool hasScript(const QString& name) const;
  // The registered forms' file names, as registered.
  QStringList formNames() const;
  // The registered scripts' names, as registered (for the host's Run Script menu).
  QStringList scriptNames() const;
  // Removes a registration (tests use it to stand for a missing form file).
  void unregister(const QString& name);
};

// Runs the script registered under name; false when there is none.
bool runScript(const QString& name);

}  // namespace host
