/*
 * Gives callers a registry-style key interface on top of the per-user profile store. Connect picks
 * a root, Create or Open then turns a subkey into a store path, and the value, enumeration and
 * info calls work on that path while m_keyOpen is set. The typed getters read through ReadTyped
 * and the typed setters write through SetValue, so byte layouts are converted at this one level.
 * Results are reported through Fail and Succeed, which keep m_errorCode in step with the returned
 * 1 or 0. Nothing is cached except the figures of QueryInfo; each read asks the store again.
 */
#include "foundation/Registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Ascii.h"
#include "platform/ProfileStore.h"

namespace {

using platform::ProfileStore;
using platform::RegType;
using platform::RegValue;

// A name of exactly the limit is accepted; only a longer one makes the enumeration fail with
// kRegErrorMoreData.
constexpr size_t kMaxKeyNameLength = 2047;
constexpr size_t kMaxValueNameLength = 2048;
// Counted with the terminating zero, so GetStringValue accepts at most 2047 bytes of text.
constexpr uint32_t kStringBufferSize = 2048;

ProfileStore& Store() { return ProfileStore::Instance(); }

// The buffer starts as zeros and the call is told of one byte less, so the name is terminated even
// if the system cuts it off. An empty string stands for a failed lookup.
std::string LocalComputerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

// The bytes a reader of the value gets: texts carry their terminating zero.
std::string WireBytes(const RegValue& v) { return v.type == RegType::Sz ? v.data + '\0' : v.data; }

}  // namespace

CRegistry::CRegistry() { m_Initialize(); }

CRegistry::~CRegistry() {
  if (m_root) Close();
  m_Initialize();
}

// Forgets the root as well as the key, so after this Create and Open fail with
// kRegErrorInvalidHandle until the next Connect.
void CRegistry::m_Initialize() {
  m_keyOpen = false;
  m_keyPath.clear();
  m_root = 0;
  m_rootPath.clear();
  m_errorCode = 0;
  m_className.clear();
  m_computerName.clear();
  m_keyName.clear();
  m_registryName.clear();
  m_numberOfSubkeys = m_numberOfValues = 0;
  m_longestSubkeyNameLength = m_longestClassNameLength = 0;
  m_longestValueNameLength = m_longestValueDataLength = 0;
  m_securityDescriptorLength = 0;
  m_lastWriteTime = 0;
}

// Returns 0 so that a caller can store the code and leave in one statement. It changes nothing
// else: whether a key stays open is up to the caller.
BOOL CRegistry::Fail(uint32_t code) {
  m_errorCode = code;
  return 0;
}

BOOL CRegistry::Succeed() {
  m_errorCode = kRegErrorSuccess;
  return 1;
}

// A failure that the operation reports itself passes through with its own code; only exceptions
// are translated here. Calls may nest, as when Open runs QueryInfo: the inner one has already
// turned its exception into a 0.
template <class F>
BOOL CRegistry::Guarded(F&& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return Fail(kRegErrorNotEnoughMemory);
  } catch (...) {
    return Fail(kRegErrorException);
  }
}

// An empty parent is the store's root and an empty child means the parent itself, so no path gets
// a stray separator at either end. For example "" and "E" give "E", while "Software\Classes" and
// ".vcc" give "Software\Classes\.vcc".
std::string CRegistry::Below(const std::string& parent, const std::string& child) const {
  if (parent.empty()) return child;
  if (child.empty()) return parent;
  return parent + "\\" + child;
}

// Only the members of this object are reset; the store is not touched.
BOOL CRegistry::Close() {
  m_Initialize();
  return Succeed();
}

// The root is checked first, then the computer name, and the object changes only once both are
// accepted. A refused Connect therefore leaves an earlier root and open key in use, with just the
// error code replaced.
BOOL CRegistry::Connect(RegistryRoot root, const char* computerName) {
  return Guarded([&]() -> BOOL {
    static const struct {
      RegistryRoot root;
      const char* name;
    } kRoots[] = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
                  {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
                  {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"}, {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
                  {HKEY_DYN_DATA, "HKEY_DYN_DATA"}};
    const char* registryName = nullptr;
    for (const auto& r : kRoots)
      if (r.root == root) registryName = r.name;
    // The table separates numbers that are no root at all (kRegErrorInvalidHandle) from known
    // roots that are refused further down with other codes.
    if (!registryName) return Fail(kRegErrorInvalidHandle);

    std::string rootPath;
    if (root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER) {
      // The two per-user roots accept no computer name, not even that of this computer.
      if (computerName) return Fail(kRegErrorInvalidHandle);
      rootPath = root == HKEY_CLASSES_ROOT ? "Software\\Classes" : "";
    } else {
      // The name is compared before the general refusal, so another computer gives
      // kRegErrorBadNetPath, and this one or no name gives kRegErrorNotSupported.
      if (computerName && !ascii::EqualNoCase(computerName, LocalComputerName())) return Fail(kRegErrorBadNetPath);
      return Fail(kRegErrorNotSupported);  // no machine-wide registry on this system
    }
    m_Initialize();
    m_root = root;
    m_rootPath = rootPath;
    // Only the per-user roots get this far, and they come without a name, so the local computer's
    // name is what is stored.
    m_computerName = computerName ? computerName : LocalComputerName();
    m_registryName = registryName;
    return Succeed();
  });
}

// The subkey is taken from the connected root, not from the key that is open now. The options,
// access and security arguments are ignored. Unlike Open, this does not call QueryInfo, so the
// counts keep their former values until the caller asks for them.
BOOL CRegistry::Create(const char* subkey, const char* className, uint32_t, uint32_t, const void*,
                       uint32_t* disposition) {
  (void)className;  // the store keeps no class names
  if (!subkey) return Fail(kRegErrorInvalidParameter);
  if (!m_root) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    // Cleared before the store is asked, so that after a failure value calls are refused instead
    // of acting on the previous key.
    m_keyOpen = false;
    std::string path = Below(m_rootPath, subkey);
    // An empty path is the store's root, reached with an empty subkey below HKEY_CURRENT_USER. It
    // counts as existing and is never created.
    bool existed = path.empty() || Store().KeyExists(path);
    if (!existed && !Store().CreateKey(path)) return Fail(kRegErrorIoFailed);
    m_keyOpen = true;
    m_keyPath = path;
    m_keyName = subkey;
    if (disposition) *disposition = existed ? kRegOpenedExistingKey : kRegCreatedNewKey;
    return Succeed();
  });
}

// Takes the subkey from the root like Create, but a missing key is an error and is not made. A
// failed lookup leaves no key open, even if one was open before.
BOOL CRegistry::Open(const char* subkey, uint32_t) {
  if (!subkey) return Fail(kRegErrorInvalidParameter);
  if (!m_root) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    m_keyOpen = false;
    std::string path = Below(m_rootPath, subkey);
    if (!path.empty() && !Store().KeyExists(path)) return Fail(kRegErrorFileNotFound);
    m_keyOpen = true;
    m_keyPath = path;
    // QueryInfo works on the open key, so the flag and the path have to be set before it.
    if (!QueryInfo()) return 0;
    m_keyName = subkey;
    return Succeed();
  });
}

BOOL CRegistry::DeleteSubtree(const std::string& parentPath, const std::string& name) {
  std::string path = Below(parentPath, name);
  // An empty name has to be refused here: Below would return the parent's own path and the parent
  // would be deleted.
  if (name.empty() || !Store().KeyExists(path)) return Fail(kRegErrorFileNotFound);
  if (!Store().DeleteKey(path)) return Fail(kRegErrorIoFailed);
  return Succeed();
}

// A plain name means a child of the open key, while a name with a backslash is resolved from the
// root, whatever key is open. "A\B\C" opens "A\B" and deletes "C" below it.
BOOL CRegistry::DeleteKey(const char* name) {
  if (!name) return Fail(kRegErrorInvalidParameter);
  return Guarded([&]() -> BOOL {
    std::string full = name;
    size_t slash = full.rfind('\\');
    if (slash == std::string::npos) {
      if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
      return DeleteSubtree(m_keyPath, full);
    }
    // A path names its parent from the root; the wrapper stays open on that parent.
    std::string oldName = m_keyName;
    // If the parent cannot be opened, no key is open afterwards, although GetKeyName still gives
    // the old name.
    if (!Open(full.substr(0, slash).c_str())) {
      uint32_t code = m_errorCode;
      m_keyName = oldName;
      return Fail(code);
    }
    return DeleteSubtree(m_keyPath, full.substr(slash + 1));
  });
}

BOOL CRegistry::DeleteValue(const char* name) {
  if (!name) return Fail(kRegErrorInvalidParameter);
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    // Looking first separates a value that is not there (kRegErrorFileNotFound) from a store that
    // could not carry out the deletion (kRegErrorIoFailed).
    if (!Store().GetValue(m_keyPath, name)) return Fail(kRegErrorFileNotFound);
    if (!Store().DeleteValue(m_keyPath, name)) return Fail(kRegErrorIoFailed);
    return Succeed();
  });
}

// Callers count index up from 0 until kRegErrorNoMoreItems. The list is fetched anew on each call,
// so adding or deleting keys between calls can shift the positions. On failure name and className
// stay as they were.
BOOL CRegistry::EnumerateKeys(uint32_t index, std::string& name, std::string& className) {
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    std::vector<std::string> keys = Store().SubKeys(m_keyPath);
    if (index >= keys.size()) return Fail(kRegErrorNoMoreItems);
    if (keys[index].size() > kMaxKeyNameLength) return Fail(kRegErrorMoreData);
    name = keys[index];
    className.clear();
    m_lastWriteTime = 0;
    return Succeed();
  });
}

BOOL CRegistry::EnumerateValues(uint32_t index, std::string& name, uint32_t& type, uint8_t* data,
                                uint32_t& size) {
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    std::vector<std::string> names = Store().ValueNames(m_keyPath);
    if (index >= names.size()) return Fail(kRegErrorNoMoreItems);
    if (names[index].size() > kMaxValueNameLength) return Fail(kRegErrorMoreData);
    // Set before the value is read, so when QueryValue finds the buffer too small the caller still
    // gets the name along with the type and the size needed.
    name = names[index];
    return QueryValue(name.c_str(), type, data, size);
  });
}

BOOL CRegistry::Flush() {
  // Every change has reached the profile file already.
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Succeed();
}

// Takes a snapshot of the open key. Later writes and deletions do not update the figures, so call
// it again before relying on them.
BOOL CRegistry::QueryInfo() {
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    std::vector<std::string> keys = Store().SubKeys(m_keyPath);
    std::vector<std::string> values = Store().ValueNames(m_keyPath);
    m_className.clear();
    m_numberOfSubkeys = static_cast<uint32_t>(keys.size());
    m_numberOfValues = static_cast<uint32_t>(values.size());
    // The maxima start again from 0; otherwise a longer name from an earlier key would survive.
    m_longestSubkeyNameLength = m_longestValueNameLength = m_longestValueDataLength = 0;
    for (const std::string& k : keys)
      m_longestSubkeyNameLength = std::max(m_longestSubkeyNameLength, static_cast<uint32_t>(k.size()));
    for (const std::string& v : values) {
      m_longestValueNameLength = std::max(m_longestValueNameLength, static_cast<uint32_t>(v.size()));
      // Data lengths are what QueryValue would report, so a text counts its terminating zero
      // ("abc" is 4), while name lengths do not.
      if (auto value = Store().GetValue(m_keyPath, v))
        m_longestValueDataLength =
            std::max(m_longestValueDataLength, static_cast<uint32_t>(WireBytes(*value).size()));
    }
    m_longestClassNameLength = 0;
    m_securityDescriptorLength = 0;
    m_lastWriteTime = 0;
    return Succeed();
  });
}

// On entry size is the buffer's capacity, on return the length of the value. If the value is
// missing, type and size are left alone.
BOOL CRegistry::QueryValue(const char* name, uint32_t& type, uint8_t* data, uint32_t& size) {
  if (!name) return Fail(kRegErrorInvalidParameter);
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    auto value = Store().GetValue(m_keyPath, name);
    if (!value) return Fail(kRegErrorFileNotFound);
    std::string bytes = WireBytes(*value);
    type = static_cast<uint32_t>(value->type);
    // The capacity must be saved before size is overwritten. With "abc" and a capacity of 2, size
    // becomes 4 and the call fails without copying a byte.
    uint32_t capacity = size;
    size = static_cast<uint32_t>(bytes.size());
    if (!data) return Succeed();
    if (capacity < bytes.size()) return Fail(kRegErrorMoreData);
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return Succeed();
  });
}

// The common first half of the typed getters. It has already stored the success code when it
// returns 1, so they can return 1 directly; on failure bytes stays unchanged.
BOOL CRegistry::ReadTyped(const char* name, uint32_t wantedType, std::string& bytes) {
  if (!name) return Fail(kRegErrorInvalidParameter);
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    auto value = Store().GetValue(m_keyPath, name);
    if (!value) return Fail(kRegErrorFileNotFound);
    if (static_cast<uint32_t>(value->type) != wantedType) return Fail(kRegErrorUnsupportedType);
    bytes = WireBytes(*value);
    return Succeed();
  });
}

BOOL CRegistry::GetStringValue(const char* name, std::string& value) {
  // Cleared before anything can fail, so the caller never keeps an old text. The other typed
  // getters leave their output alone when the read fails.
  value.clear();
  std::string bytes;
  if (!ReadTyped(name, kRegSz, bytes)) return 0;
  if (bytes.size() > kStringBufferSize) return Fail(kRegErrorMoreData);
  value = bytes.substr(0, bytes.find('\0'));
  return 1;
}

BOOL CRegistry::GetDoubleWordValue(const char* name, uint32_t& value) {
  std::string bytes;
  if (!ReadTyped(name, kRegDword, bytes)) return 0;
  if (bytes.size() != 4) return Fail(kRegErrorMoreData);
  value = 0;
  // The lowest byte is stored first, so the loop starts at the highest: 07 00 00 00 gives 7. The
  // cast keeps a byte such as FE from being sign-extended over the upper bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
  return 1;
}

BOOL CRegistry::GetBinaryValue(const char* name, std::vector<uint8_t>& value) {
  std::string bytes;
  if (!ReadTyped(name, kRegBinary, bytes)) return 0;
  // The copy can run out of memory too, and it lies outside the guard in ReadTyped.
  return Guarded([&]() -> BOOL {
    value.assign(bytes.begin(), bytes.end());
    return 1;
  });
}

BOOL CRegistry::GetStringArrayValue(const char* name, std::vector<std::string>& value) {
  std::string bytes;
  if (!ReadTyped(name, kRegMultiSz, bytes)) return 0;
  return Guarded([&]() -> BOOL {
    value.clear();
    // Each text ends at its zero; an empty text (or the end of the data) ends the list.
    size_t pos = 0;
    // For a, 0, b, 0, 0 the texts start at 0 and 2; at position 4 the zero comes at once and the
    // loop stops. A last text without its zero is still taken, up to the end of the data.
    while (pos < bytes.size()) {
      size_t end = bytes.find('\0', pos);
      if (end == std::string::npos) end = bytes.size();
      if (end == pos) break;
      value.push_back(bytes.substr(pos, end - pos));
      pos = end + 1;
    }
    return 1;
  });
}

// The type number is stored as given, without checking that the data fits it. Data must not be
// null even when size is 0.
BOOL CRegistry::SetValue(const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
  if (!name || !data) return Fail(kRegErrorInvalidParameter);
  if (!m_keyOpen) return Fail(kRegErrorInvalidHandle);
  return Guarded([&]() -> BOOL {
    // Built with an explicit length, so zeros inside binary data and lists are kept.
    RegValue v{static_cast<RegType>(type), std::string(reinterpret_cast<const char*>(data), size)};
    // The store keeps texts without their terminating zero.
    if (type == kRegSz) v.data = v.data.substr(0, v.data.find('\0'));
    if (!Store().SetValue(m_keyPath, name, v)) return Fail(kRegErrorIoFailed);
    return Succeed();
  });
}

// SetValue cuts a text at its first zero, so a value with a zero inside is stored only up to
// there.
BOOL CRegistry::SetStringValue(const char* name, const std::string& value) {
  std::string bytes = value + '\0';
  return SetValue(name, kRegSz, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

// Shifting fixes the order that GetDoubleWordValue expects on any machine: 0xFFFFFFFE becomes FE
// FF FF FF.
BOOL CRegistry::SetDoubleWordValue(const char* name, uint32_t value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return SetValue(name, kRegDword, bytes, 4);
}

BOOL CRegistry::SetBinaryValue(const char* name, const std::vector<uint8_t>& value) {
  // An empty vector may have a null data pointer, which SetValue refuses. This byte only supplies
  // an address; with size 0 it is not stored.
  static const uint8_t kNone = 0;
  return SetValue(name, kRegBinary, value.empty() ? &kNone : value.data(), static_cast<uint32_t>(value.size()));
}

// Each text gets its zero and one more closes the list, so an empty list is a single zero byte.
// Since reading stops at the first empty text, {"a", "", "b"} comes back as just "a".
BOOL CRegistry::SetStringArrayValue(const char* name, const std::vector<std::string>& value) {
  return Guarded([&]() -> BOOL {
    std::string bytes;
    for (const std::string& s : value) {
      bytes += s;
      bytes += '\0';
    }
    bytes += '\0';
    return SetValue(name, kRegMultiSz, reinterpret_cast<const uint8_t*>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()));
  });
}

// ---- hives and security: not on this system ---------------------------------------------------

BOOL CRegistry::Load(const char* subkey, const char* fileName) {
  if (!subkey || !fileName) return Fail(kRegErrorInvalidParameter);
  return Fail(kRegErrorNotSupported);
}

BOOL CRegistry::UnLoad(const char* subkey) {
  if (!subkey) return Fail(kRegErrorInvalidParameter);
  return Fail(kRegErrorNotSupported);
}

// Neither the root nor the open key is looked at in this group, so the codes are the same on an
// object that was never connected.
BOOL CRegistry::Save(const char* fileName, const void*) {
  if (!fileName) return Fail(kRegErrorInvalidParameter);
  return Fail(kRegErrorNotSupported);
}

BOOL CRegistry::Restore(const char* fileName, uint32_t) {
  if (!fileName) return Fail(kRegErrorInvalidParameter);
  return Fail(kRegErrorNotSupported);
}

BOOL CRegistry::Replace(const char* subkey, const char* newFile, const char* oldFile) {
  if (!subkey || !newFile || !oldFile) return Fail(kRegErrorInvalidParameter);
  return Fail(kRegErrorNotSupported);
}

// The size argument is left as the caller passed it.
BOOL CRegistry::GetSecurity(uint32_t, void* descriptor, uint32_t&) {
  if (!descriptor) return Fail(kRegErrorInvalidParameter);
  return Fail(kRegErrorNotSupported);
}

BOOL CRegistry::SetSecurity(uint32_t, const void* descriptor) {
  if (!descriptor) return Fail(kRegErrorInvalidParameter);
  return Fail(kRegErrorNotSupported);
}

// The one operation of this group that checks no argument, so even a null event gives
// kRegErrorNotSupported.
BOOL CRegistry::NotifyChange(void*, uint32_t, BOOL, BOOL) { return Fail(kRegErrorNotSupported); }
