#pragma once
// A real network file system for tests: an sshfs mount (file-system type
// "fuse.sshfs") of a local folder. sshfs speaks SFTP to OpenSSH's sftp-server, which
// it starts in place of ssh, so no ssh server, key or password is involved; the
// files go through FUSE and the SFTP protocol as on a share served by another
// machine. Needs sshfs and openssh-sftp-server (scripts/install-deps) and /dev/fuse.

#include <QString>

namespace testing_support {

class NetworkMount {
 public:
  // Mounts parent/served at parent/share. isMounted() says whether it worked,
  // error() why not.
  explicit NetworkMount(const QString& parent);
  ~NetworkMount();  // unmounts; every file on the mount should be closed by then
  NetworkMount(const NetworkMount&) = delete;
  NetworkMount& operator=(const NetworkMount&) = delete;

  bool isMounted() const { return mounted_; }
  const QString& error() const { return error_; }
  const QString& path() const { return mountPoint_; }    // where the tests use the files
  const QString& servedPath() const { return served_; }  // where they really lie

 private:
  QString served_;
  QString mountPoint_;
  bool mounted_ = false;
  QString error_;
};

}  // namespace testing_support
