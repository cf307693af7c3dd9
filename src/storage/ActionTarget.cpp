#include "storage/ActionTarget.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/FilePaths.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"

namespace {

// The schemes of addresses an author names; such a target is never looked for on the disk.
constexpr const char* kSchemes[] = {"http:", "https:", "ftp:", "mailto:", "file:"};

bool StartsNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && ascii::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool HasScheme(const std::string& target) {
  for (const char* scheme : kSchemes)
    if (StartsNoCase(target, scheme)) return true;
  return false;
}

// Whether path is there as what use looks for: a course file is never a folder.
bool Usable(const std::string& path, ActionTargetUse use) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  return use == ActionTargetUse::kDocument || !S_ISDIR(st.st_mode);
}

// The names under which the target is looked for on the disk, in the order they are tried: the
// course text's UTF-8 form, then its own bytes.
std::vector<std::string> NamesOnDisk(const std::string& target) { return platform::FileNameCandidates(target); }

}  // namespace

ActionTargetFound FindActionTarget(const std::string& coursePath, const std::string& target, ActionTargetUse use) {
  const bool document = use == ActionTargetUse::kDocument;
  if (target.empty()) return {ActionTargetFound::kMissing, target};
  // What reaches the desktop opener, or is said missing, is named as the desktop names it.
  const std::string shown = platform::Cp1252ToUtf8(target);
  if (HasScheme(target)) return {document ? ActionTargetFound::kAddress : ActionTargetFound::kMissing, shown};
  std::string folder = coursePath;
  GetPathDirectory(folder);
  // A course named without a folder lies in the working folder: "" looks there.
  const bool course = !coursePath.empty();
  const std::vector<std::string> names = NamesOnDisk(target);
  for (const std::string& name : names) {
    if (course && !name.empty() && name.front() != '/') {
      const std::string beside = FindPathAnyCase(folder, name, document);
      if (!beside.empty()) return {ActionTargetFound::kFile, beside};
    }
    if (Usable(name, use)) return {ActionTargetFound::kFile, name};
  }
  // A web address written without its scheme: its last part is no file of the author's machine.
  if (document && StartsNoCase(target, "www.")) return {ActionTargetFound::kAddress, "http://" + shown};
  for (const std::string& name : names) {
    const std::string named = course ? FindFileBeside(folder, name) : std::string();
    if (!named.empty()) return {ActionTargetFound::kFile, named};
  }
  return {ActionTargetFound::kMissing, shown};
}

namespace {

// A scheme of RFC 3986 before the first ':' ("about:", "data:"): a letter, then letters, digits,
// "+", "-" or "."; one letter alone is a drive of the author's machine ("C:\\Kurs").
bool HasAnyScheme(const std::string& address) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos || colon < 2 || !ascii::IsLetter(address[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!ascii::IsAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// The whole path of a file found or named, from the working folder when it is relative.
std::string WholePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(path, ec).lexically_normal();
  return ec ? path : whole.string();
}

}  // namespace

std::string FileAddress(const std::string& path) {
  // The marks a path keeps in an address stay as they stand, as the engine writes the address of
  // a link that names the file: the jump rule compares the two.
  return "file://" + ascii::PercentEscape(path, [](unsigned char byte) {
           const char c = static_cast<char>(byte);
           return !(ascii::IsAlnum(c) || (c != '\0' && std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr));
         });
}

std::string WebObjectAddress(const std::string& coursePath, const std::string& address) {
  const ActionTargetFound found = FindActionTarget(coursePath, address, ActionTargetUse::kDocument);
  if (found.kind == ActionTargetFound::kAddress) return found.path;
  if (found.kind == ActionTargetFound::kFile) return FileAddress(WholePath(found.path));
  if (HasAnyScheme(address)) return found.path;
  // Named where it is not (yet): the engine says so, naming the file the address means.
  std::string path = found.path;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.empty() && path.front() != '/' && !coursePath.empty()) {
    std::string folder = coursePath;
    GetPathDirectory(folder);
    path = JoinPath(folder, path);
  }
  return FileAddress(WholePath(path));
}
