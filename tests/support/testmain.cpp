// main() of every test executable (quennet_add_test links it in place of
// GoogleTest's own). Before Qt reads them, the folders Qt derives from the home
// (settings, data, cache, state, runtime) point into a temporary folder of this
// process's own: no test reads or writes the user's settings or private folder, nor
// another test process's (CTest runs the cases side by side). The programs a test
// starts (quennet drive, a second test process) inherit the environment, so they
// use the same folders. At the end the user's own Quennet folders are compared with
// how they were at the start: a run that changed them fails, naming what changed.
//
// QUENNET_TEST_APPLICATION is the application the process makes before the tests:
// 0 none (as GoogleTest's own main), 1 a QCoreApplication, 2 a QApplication on the
// offscreen platform unless another is asked for. It is on main's stack, so that it
// goes before Qt's own globals at exit.
//
// The offscreen platform's notices that it cannot do what only a real screen does
// (raise a window, grab the keyboard) are left out of the output; every other
// message goes on as Qt would print it.
//
// Helper suites (named ...Helper) run only as a second process of another test, which
// starts them by --gtest_filter; listing the tests (CTest's discovery) leaves them out.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#if QUENNET_TEST_APPLICATION == 2
#include <QApplication>
#elif QUENNET_TEST_APPLICATION == 1
#include <QCoreApplication>
#endif

namespace {

// Set for the programs a test starts: they keep the folders of the test that
// started them, and that test checks the user's folders.
constexpr char kFoldersVariable[] = "QUENNET_TEST_FOLDERS";

// A folder of the real home as the environment names it before this main changes it.
QString homeFolder(const char* variable, const QString& underHome) {
  const QString given = qEnvironmentVariable(variable);
  return QDir(given.isEmpty() ? QDir::home().filePath(underHome) : given).filePath(QStringLiteral("Quennet"));
}

// Every file and folder below root with its size and time of last change; the root
// itself too, so that its making or removal counts.
QMap<QString, QString> stateOf(const QString& root) {
  QMap<QString, QString> state;
  const QFileInfo top(root);
  if (!top.exists()) return state;
  state.insert(root, QStringLiteral("folder"));
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo entry(it.next());
    state.insert(
        entry.filePath(),
        entry.isDir()
            ? QStringLiteral("folder")
            : QStringLiteral("%1 bytes, changed %2").arg(entry.size()).arg(entry.lastModified().toMSecsSinceEpoch()));
  }
  return state;
}

// The user's own folders as they were when the tests began, to tell at the end
// whether anything changed them.
class UserFolders {
 public:
  explicit UserFolders(QStringList roots) : roots_(std::move(roots)) {
    for (const QString& root : roots_) before_.insert(root, stateOf(root));
  }
  // What changed since, one line for each folder; empty when nothing did.
  QStringList changes() const {
    QStringList lines;
    for (const QString& root : roots_) {
      const QMap<QString, QString> before = before_.value(root);
      const QMap<QString, QString> after = stateOf(root);
      QStringList changed;
      for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
          changed << it.key() + QStringLiteral(" (made)");
        else if (before.value(it.key()) != it.value())
          changed << it.key() + QStringLiteral(" (changed)");
      }
      for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key())) changed << it.key() + QStringLiteral(" (removed)");
      }
      if (!changed.isEmpty())
        lines << QStringLiteral("The tests changed the user's own folder %1: %2")
                     .arg(root, changed.join(QStringLiteral(", ")));
    }
    return lines;
  }

 private:
  QStringList roots_;
  QMap<QString, QMap<QString, QString>> before_;
};

// Qt's own handler, for every message but the offscreen platform's notices.
QtMessageHandler qtHandler = nullptr;

void withoutPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support "))) return;
  if (qtHandler)
    qtHandler(type, context, message);
  else
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Points the home's folders into folders, made fresh in one temporary folder.
bool isolate(const QString& folders) {
  const struct {
    const char* variable;
    const char* name;
  } kinds[] = {{"XDG_CONFIG_HOME", "config"},
               {"XDG_DATA_HOME", "data"},
               {"XDG_CACHE_HOME", "cache"},
               {"XDG_STATE_HOME", "state"},
               {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& kind : kinds) {
    const QString path = QDir(folders).filePath(QString::fromLatin1(kind.name));
    // The runtime folder must be the user's alone, or Qt warns and takes another.
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
      return false;
    qputenv(kind.variable, path.toLocal8Bit());
  }
  qputenv(kFoldersVariable, folders.toLocal8Bit());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<QTemporaryDir> folders;
  std::optional<UserFolders> user;
  if (qEnvironmentVariableIsEmpty(kFoldersVariable)) {
    // Qt's test mode (QStandardPaths::setTestModeEnabled) puts them under ~/.qttest.
    user.emplace(QStringList{homeFolder("XDG_CONFIG_HOME", QStringLiteral(".config")),
                             homeFolder("XDG_DATA_HOME", QStringLiteral(".local/share")),
                             QDir::home().filePath(QStringLiteral(".qttest/config/Quennet")),
                             QDir::home().filePath(QStringLiteral(".qttest/share/Quennet"))});
    folders.emplace();
    if (!folders->isValid() || !isolate(folders->path())) {
      fprintf(stderr, "Cannot make the test's own settings and data folders in %s\n", qPrintable(QDir::tempPath()));
      return 1;
    }
  }
  qtHandler = qInstallMessageHandler(&withoutPlatformNotices);
#if QUENNET_TEST_APPLICATION == 2
  // Real widgets without a display, also when CTest lists the cases.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
#elif QUENNET_TEST_APPLICATION == 1
  QCoreApplication application(argc, argv);
#endif
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    const std::string filter = GTEST_FLAG_GET(filter);
    GTEST_FLAG_SET(filter, filter + (filter.find('-') == std::string::npos ? "-" : ":") + "*Helper.*");
    return RUN_ALL_TESTS();
  }
  const int result = RUN_ALL_TESTS();
  if (!user) return result;
  const QStringList changes = user->changes();
  for (const QString& line : changes) fprintf(stderr, "[  FAILED  ] %s\n", qPrintable(line));
  return changes.isEmpty() ? result : 1;
}
