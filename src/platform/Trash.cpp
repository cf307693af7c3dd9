/*
 * Moves a file or folder into a trash on its own file system by renaming it, so no data is copied.
 * The path is made absolute, the device of its parent folder picks the home trash or one at the
 * top of the mount, and an info record reserves a name before the rename. When the write or the
 * rename fails, the record is taken away again.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/Ascii.h"
#include "platform/UserData.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// A folder of ours: created 0700 when missing, refused when it is a link or someone else's.
bool EnsurePrivateDir(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat looks at the entry itself; stat would follow a link and accept the folder behind it. An
  // EEXIST from mkdir lands here too, so an existing entry must pass the same test.
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool EnsureDirs(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories returns false for a folder that was already there, so the outcome is read
  // from the disk instead.
  return fs::is_directory(dir, ec);
}

std::optional<dev_t> DeviceOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

// The top folder of the file system that holds dir (dir itself when it is a mount point).
fs::path TopDirOf(const fs::path& dir, dev_t device) {
  fs::path top = dir;
  // With /mnt/usb mounted, /mnt/usb/docs climbs to /mnt/usb and stops, because /mnt lies on
  // another device. The root has no relative part, which ends the climb there at the latest.
  while (top.has_relative_path()) {
    fs::path parent = top.parent_path();
    std::optional<dev_t> d = DeviceOf(parent.string());
    if (!d || *d != device) break;
    top = parent;
  }
  return top;
}

struct TrashPlace {
  fs::path dir;
  std::string infoPath;  // the path as the info file names it
};

std::optional<TrashPlace> TopDirTrash(const fs::path& top, const fs::path& file) {
  const std::string uid = std::to_string(::geteuid());
  // For top /mnt/usb and file /mnt/usb/docs/a.txt this is docs/a.txt, so the record still holds
  // when the volume is mounted elsewhere.
  std::string relative = file.lexically_relative(top).string();
  // An administrator's shared trash: a real folder with the sticky bit, one folder per user.
  struct stat st;
  fs::path shared = top / ".Trash";
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    fs::path mine = shared / uid;
    if (EnsurePrivateDir(mine.string())) return TrashPlace{mine, relative};
  }
  fs::path own = top / (".Trash-" + uid);
  if (EnsurePrivateDir(own.string())) return TrashPlace{own, relative};
  return std::nullopt;
}

std::string DeletionDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// "name", "stem.2.ext", "stem.3.ext", ...
std::string CandidateName(const fs::path& name, int n) {
  if (n == 1) return name.string();
  // a.tar.gz gives a.tar.2.gz for n = 2, and .bashrc, which has no extension for std::filesystem,
  // gives .bashrc.2.
  std::string stem = name.stem().string();
  std::string ext = name.extension().string();
  if (stem.empty()) stem = name.string(), ext.clear();
  return stem + "." + std::to_string(n) + ext;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string HomeTrashDir() {
  const std::string data = UserDataDir();
  if (data.empty()) return std::string();
  return (fs::path(data) / "Trash").string();
}

std::string EscapeTrashPath(const std::string& path) {
  return ascii::PercentEscape(path, [](unsigned char c) {
    const bool plain = ascii::IsAlnum(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    return !plain;
  });
}

int MoveToTrash(const std::string& path) {
  if (path.empty()) return ENOENT;
  std::error_code ec;
  fs::path file = fs::absolute(fs::path(path), ec).lexically_normal();
  if (ec) return EINVAL;
  if (!file.has_filename()) file = file.parent_path();  // "dir/" names dir
  if (!file.has_filename() || file == file.root_path()) return EINVAL;
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return errno;

  // The parent counts, not the file: rename changes folder entries, and stat on a link would
  // report the device of its target.
  std::optional<dev_t> fileDevice = DeviceOf(file.parent_path().string());
  if (!fileDevice) return errno ? errno : EIO;

  std::optional<TrashPlace> place;
  fs::path home = HomeTrashDir();
  if (!home.empty() && EnsureDirs(home.parent_path())) {
    std::optional<dev_t> homeDevice = DeviceOf(home.parent_path().string());
    if (homeDevice && *homeDevice == *fileDevice && EnsurePrivateDir(home.string()))
      place = TrashPlace{home, file.string()};
  }
  if (!place) place = TopDirTrash(TopDirOf(file.parent_path(), *fileDevice), file);
  if (!place) return EACCES;

  fs::path files = place->dir / "files";
  fs::path info = place->dir / "info";
  if (!EnsurePrivateDir(files.string()) || !EnsurePrivateDir(info.string())) return EACCES;

  // The info file is created first and exclusively: it reserves the name against other programs
  // trashing at the same time.
  const std::string record = "[Trash Info]\nPath=" + EscapeTrashPath(place->infoPath) +
                             "\nDeletionDate=" + DeletionDate() + "\n";
  for (int n = 1; n < 10000; ++n) {
    std::string name = CandidateName(file.filename(), n);
    fs::path infoFile = info / (name + ".trashinfo");
    int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a taken name is worth another number; other errors end the attempt.
      if (errno == EEXIST) continue;
      return errno;
    }
    bool written = WriteAll(fd, record);
    ::close(fd);
    fs::path target = files / name;
    struct stat existing;
    // rename would silently replace a file already stored under this name, even one that has no
    // info record. The reservation is given back and the next number tried.
    if (!written || ::lstat(target.c_str(), &existing) == 0) {
      ::unlink(infoFile.c_str());
      if (!written) return EIO;
      continue;
    }
    if (::rename(file.c_str(), target.c_str()) != 0) {
      // unlink may overwrite errno, so the reason for the failed rename is kept first.
      int err = errno;
      ::unlink(infoFile.c_str());
      return err;
    }
    return 0;
  }
  return EEXIST;
}

}  // namespace platform
