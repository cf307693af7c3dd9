/*
 * Carries out copies, moves, deletions and renames with std::filesystem and builds the name lists
 * they work on. The class appends names to two growing buffers and keeps raw pointers to them in
 * its record. Perform passes that record to PerformFileOperation, which splits the lists again and
 * handles the sources in order. Results are errno values, and the first failure ends the run, so
 * sources handled earlier stay changed.
 */
#include "foundation/ShellFileOperation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Trash.h"

namespace fs = std::filesystem;

namespace {

// Stops at the first empty name: "a\0b\0\0" gives "a" and "b", while a null or empty list gives no
// names.
std::vector<std::string> Names(const char* list) {
  std::vector<std::string> names;
  if (list == nullptr) return names;
  while (*list) {
    names.emplace_back(list);
    list += names.back().size() + 1;
  }
  return names;
}

int ErrorOf(const std::error_code& ec) { return ec ? (ec.value() ? ec.value() : EIO) : 0; }

// lstat looks at a link itself, so a dangling link still counts as existing: it can be deleted or
// moved, and a rename refuses to land on it.
bool Exists(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// True when b is a or lies inside it: copying or moving a folder into itself never ends.
bool Inside(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // The weak form accepts a target that is not there yet and still resolves links in the part that
  // is.
  fs::path pa = fs::weakly_canonical(a, ec);
  fs::path pb = fs::weakly_canonical(b, ec);
  // Compares whole path components: /w/dir contains /w/dir/inner but not /w/dir2. Equal paths
  // match too, so copying a file onto itself is refused.
  auto [ia, ib] = std::mismatch(pa.begin(), pa.end(), pb.begin(), pb.end());
  return ia == pa.end();
}

int CopyOrMove(uint32_t function, const fs::path& from, const fs::path& to) {
  if (!Exists(from)) return ENOENT;
  if (Inside(from, to)) return EINVAL;
  std::error_code ec;
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
  if (ec) return ErrorOf(ec);
  if (function == FO_MOVE) {
    fs::rename(from, to, ec);
    if (!ec) return 0;
    // Only a move between file systems falls through to copy and remove; other rename errors are
    // final.
    if (ec != std::errc::cross_device_link) return ErrorOf(ec);
    ec.clear();
  }
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
           ec);
  if (ec) return ErrorOf(ec);
  // The source goes only after the whole copy succeeded, so a failed copy leaves it in place.
  if (function == FO_MOVE) fs::remove_all(from, ec);
  return ErrorOf(ec);
}

}  // namespace

int PerformFileOperation(ShellFileOpRecord& op) {
  std::vector<std::string> sources = Names(op.source);
  std::vector<std::string> targets = Names(op.target);
  if (sources.empty()) return EINVAL;

  switch (op.function) {
    case FO_DELETE:
      for (const std::string& s : sources) {
        int result;
        if (op.flags & FOF_ALLOWUNDO) {
          result = platform::MoveToTrash(s);
        } else {
          std::error_code ec;
          // remove_all reports no error for a missing path, hence the check first. The comma makes
          // the removal run before ec is read.
          result = Exists(s) ? (fs::remove_all(s, ec), ErrorOf(ec)) : ENOENT;
        }
        if (result) return result;
      }
      return 0;

    case FO_RENAME: {
      if (sources.size() != 1 || targets.size() != 1) return EINVAL;
      if (!Exists(sources[0])) return ENOENT;
      // A POSIX rename would silently replace an existing file.
      if (Exists(targets[0])) return EEXIST;
      std::error_code ec;
      fs::rename(sources[0], targets[0], ec);
      return ErrorOf(ec);
    }

    case FO_MOVE:
    case FO_COPY: {
      std::vector<fs::path> destinations;
      if (op.flags & FOF_MULTIDESTFILES) {
        if (targets.size() != sources.size()) return EINVAL;
        destinations.assign(targets.begin(), targets.end());
      } else {
        if (targets.size() != 1) return EINVAL;
        std::error_code ec;
        // Several sources always go into the target as a folder: a.txt and b.txt to "out" become
        // out/a.txt and out/b.txt, and CopyOrMove creates "out" if needed. A single source takes
        // the target as its new name unless that is an existing folder.
        bool intoFolder = sources.size() > 1 || fs::is_directory(targets[0], ec);
        for (const std::string& s : sources)
          destinations.push_back(intoFolder ? fs::path(targets[0]) / fs::path(s).filename() : fs::path(targets[0]));
      }
      for (size_t i = 0; i < sources.size(); ++i)
        if (int result = CopyOrMove(op.function, sources[i], destinations[i])) return result;
      return 0;
    }

    default:
      return EINVAL;
  }
}

CShellFileOperation::CShellFileOperation() = default;

CShellFileOperation::CShellFileOperation(void* window, uint32_t operation, const char* source, const char* target,
                                         uint16_t flags, const char* title, int& result) {
  SetWindow(window);
  AddFile(kSource, source);
  AddFile(kTarget, target);
  SetFlags(flags);
  SetTitle(title);
  result = Perform(operation);
}

CShellFileOperation::~CShellFileOperation() = default;

// The new block is zero-filled, so it already reads as an empty list. The copy takes length + 1
// bytes to include the final NUL, so capacity must be at least that.
void CShellFileOperation::Grow(Buffer& buffer, int capacity) {
  std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(capacity)]());
  if (buffer.bytes) std::memcpy(bytes.get(), buffer.bytes.get(), static_cast<size_t>(buffer.length) + 1);
  buffer.bytes = std::move(bytes);
  buffer.capacity = capacity;
  Repoint();
}

// The record does not own these pointers; they must be renewed whenever a buffer is replaced or
// released.
void CShellFileOperation::Repoint() {
  m_op.source = m_source.bytes.get();
  m_op.target = m_target.bytes.get();
}

void CShellFileOperation::AddFile(int list, const char* name) {
  Buffer& b = Of(list);
  int n = static_cast<int>(std::strlen(name ? name : ""));
  // Room for the name, its NUL and the list's final NUL: "first.vcc" in an empty list needs 9 + 0
  // + 2 = 11 bytes.
  int need = n + b.length + 2;
  if (need > b.capacity) Grow(b, need);
  // An empty name would end the list early and hide every later name: it only makes sure the
  // list exists.
  if (n == 0) return;
  // Overwrites the old final NUL, which is then written again one past the new name.
  std::memcpy(b.bytes.get() + b.length, name, static_cast<size_t>(n) + 1);
  b.length += n + 1;
  b.bytes[static_cast<size_t>(b.length)] = '\0';
}

void CShellFileOperation::Reserve(int list, int size) {
  Buffer& b = Of(list);
  // Never below what the list holds, or its names would be cut.
  int capacity = std::max(size + 1, b.length + 2);
  if (capacity != b.capacity) Grow(b, capacity);
}

void CShellFileOperation::ClearList(int list) {
  Buffer& b = Of(list);
  b.bytes.reset();
  b.capacity = 0;
  b.length = 0;
  Repoint();
}

void CShellFileOperation::SetTitle(const char* text) {
  if (text == nullptr || *text == '\0') {
    m_title.reset();
    m_op.progressTitle = nullptr;
    return;
  }
  m_title = std::make_unique<std::string>(text);
  m_op.progressTitle = m_title->c_str();
}

// The lists, flags and title stay as they are, so a further call works on the same names.
int CShellFileOperation::Perform(uint32_t function) {
  m_op.anyOperationsAborted = 0;
  m_op.function = function;
  return PerformFileOperation(m_op);
}

int CShellFileOperation::MoveToRecycleBin(const char* path) {
  int result = -1;
  CShellFileOperation op(nullptr, FO_DELETE, path, "", FOF_ALLOWUNDO | FOF_NOCONFIRMATION,
                         "Moving file to recycle bin", result);
  // Turns the errno convention round: 0 becomes 1, and any error becomes 0.
  return result == 0 ? 1 : 0;
}

std::string CShellFileOperation::ListBytes(int list) const {
  const Buffer& b = Of(list);
  if (!b.bytes) return std::string();
  // An empty list has length 0 but still shows two NULs, hence the minimum of 2; a list holding
  // "b" has length 2 and gives 3 bytes.
  return std::string(b.bytes.get(), static_cast<size_t>(std::max(b.length + 1, 2)));
}
