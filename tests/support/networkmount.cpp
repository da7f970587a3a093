/*
 * Mounts a local folder through sshfs by handing it a small shell script that starts sftp-server
 * where ssh would otherwise run. The constructor takes the steps in order and stops at the first
 * that fails, leaving the reason in error_ and mounted_ false. The destructor unmounts only what
 * the constructor accepted as mounted.
 */
#include "networkmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

namespace testing_support {

namespace {

QString sftpServer() {
  for (const char* path : {"/usr/lib/openssh/sftp-server", "/usr/libexec/sftp-server", "/usr/lib/ssh/sftp-server"}) {
    if (QFileInfo(QString::fromLatin1(path)).isExecutable()) return QString::fromLatin1(path);
  }
  return {};
}

// Runs a program to its end; its output when it fails, "" when it succeeds.
QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  // Merged, so that the text returned on failure also holds what the program wrote to stderr.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) return program + QStringLiteral(" cannot be started: ") + process.errorString();
  process.closeWriteChannel();
  // A program still running after 30 seconds is killed, then waited for, so that it has ended
  // before process is destroyed.
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return program + QStringLiteral(" did not finish");
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
  return {};
}

}  // namespace

NetworkMount::NetworkMount(const QString& parent)
    : served_(QDir(parent).filePath(QStringLiteral("served"))),
      mountPoint_(QDir(parent).filePath(QStringLiteral("share"))) {
  QDir().mkpath(served_);
  QDir().mkpath(mountPoint_);
  const QString server = sftpServer();
  if (server.isEmpty()) {
    error_ = QStringLiteral("OpenSSH's sftp-server is not installed (scripts/install-deps installs it)");
    return;
  }
  // sshfs runs this in place of ssh, with ssh's arguments, which it ignores.
  const QString direct = QDir(parent).filePath(QStringLiteral("sftp-direct"));
  QFile script(direct);
  if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexec " + QFile::encodeName(server) + "\n") < 0) {
    error_ = QStringLiteral("Cannot write %1").arg(direct);
    return;
  }
  // Closing writes out the buffered text and gives up write access: Linux refuses to execute a
  // file that is still open for writing.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  error_ = run(QStringLiteral("sshfs"), {QStringLiteral("-o"), QStringLiteral("ssh_command=") + direct,
                                         QStringLiteral("localhost:") + served_, mountPoint_});
  if (!error_.isEmpty()) return;
  const QByteArray type = QStorageInfo(mountPoint_).fileSystemType();
  // Success from sshfs is not enough; the mount point must also report the expected type. Any
  // other mount is detached here, because the destructor leaves it alone while mounted_ is false.
  mounted_ = type == "fuse.sshfs";
  if (mounted_) return;
  error_ = QStringLiteral("sshfs mounted a file system of type %1").arg(QString::fromLatin1(type));
  run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint_});
}

NetworkMount::~NetworkMount() {
  if (mounted_) run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint_});
}

}  // namespace testing_support
