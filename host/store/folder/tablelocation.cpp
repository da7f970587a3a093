/*
 * Resolves a table name through the current session into its path, its display name and whether it
 * is a private work table.
 */
#include "host/store/folder/internal/tablelocation.h"

#include <QDir>
#include <QFileInfo>

#include "host/session.h"
#include "host/store/folder/internal/privatefolder.h"

namespace host {

namespace {

// The folder as the file system names it, so that links and "." parts compare equal.
QString canonicalFolder(const QString& folder) {
  // canonicalFilePath is empty for a folder that does not exist, which is then compared by its
  // cleaned absolute path.
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

}  // namespace

TableLocation locateTable(const QString& name) {
  const Session& session = Session::current();
  TableLocation location;
  location.path = session.resolveTable(name, &location.exists);
  const bool priv = name.trimmed().startsWith(QStringLiteral(":PRIV:"), Qt::CaseInsensitive);
  location.displayName = (priv ? QStringLiteral(":PRIV:") : QString()) + Session::canonicalTableName(name);
  const QString privDir = session.privDir().isEmpty() ? Session::defaultPrivDir() : session.privDir();
  // The folder decides, not the prefix: a name without :PRIV: that resolves into the private
  // folder is scratch too.
  location.scratch = canonicalFolder(QFileInfo(location.path).absolutePath()) == canonicalFolder(privDir);
  if (priv) openPrivateFolder(privDir);
  return location;
}

}  // namespace host
