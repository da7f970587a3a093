#pragma once
// Where tables live for this process: the working directory (the shared catalogue)
// and the private directory behind the alias ":PRIV:". The executable sets both at
// start-up; everything in the host resolves table, form and report names through here.
//
// Name rules: "NAME" or "NAME.DB" lies in the working directory, ":PRIV:NAME.DB" in
// the private directory; a name without an extension gets ".DB". Existing files are
// matched without regard to case, so "TavoMain.DB" finds "TAVOMAIN.DB".

#include <QString>

namespace host {

class Session {
 public:
  static Session& current();

  QString workDir() const { return workDir_; }
  void setWorkDir(const QString& directory);

  // The private directory; created on first use when it does not exist. Empty: the
  // default one.
  QString privDir() const { return privDir_; }
  void setPrivDir(const QString& directory);

  // A per-user data folder, used when no private directory was given.
  static QString defaultPrivDir();

  // Resolves a table name to an absolute file path. When a file of that name exists
  // (in any case), its real path is returned and *exists is true; otherwise the path
  // a new table of that name would get (upper-case file name) and *exists is false.
  // Creates the private directory when the name carries ":PRIV:".
  QString resolveTable(const QString& name, bool* exists = nullptr) const;

  // Resolves a plain file in the working directory (forms, reports), case-insensitively.
  QString resolveFile(const QString& name, bool* exists = nullptr) const;

  // The table name without alias and folder, in upper case with its extension
  // ("SRCHHITS.DB"); used in messages and as a stable identity of a table.
  static QString canonicalTableName(const QString& name);

 private:
  QString workDir_;
  QString privDir_;
};

}  // namespace host
