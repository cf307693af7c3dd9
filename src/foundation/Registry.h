#pragma once
// CRegistry: one open key of the registry with its root, its name and what is known about it.
// On this system the registry is the per-user profile store: HKEY_CURRENT_USER is the store's
// root and HKEY_CLASSES_ROOT its "Software\Classes" key (the user's part of that view). There is
// no machine-wide registry and no remote one: the other roots fail with kRegErrorNotSupported, a
// named computer other than this one with kRegErrorBadNetPath. Neither are there hives, class
// names, write times or security descriptors: the hive and security operations check their
// arguments and then fail with kRegErrorNotSupported. Every operation gives 1 or 0 and keeps the
// error code (0 after success) for GetErrorCode; no exception leaves the class.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"

using RegistryRoot = uint32_t;
inline constexpr RegistryRoot HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr RegistryRoot HKEY_CURRENT_USER = 0x80000001;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr RegistryRoot HKEY_USERS = 0x80000003;
inline constexpr RegistryRoot HKEY_PERFORMANCE_DATA = 0x80000004;
inline constexpr RegistryRoot HKEY_CURRENT_CONFIG = 0x80000005;
inline constexpr RegistryRoot HKEY_DYN_DATA = 0x80000006;

enum : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
};

enum : uint32_t {
  kRegErrorSuccess = 0,
  kRegErrorFileNotFound = 2,
  kRegErrorInvalidHandle = 6,
  kRegErrorNotEnoughMemory = 8,
  kRegErrorBadNetPath = 53,
  kRegErrorInvalidParameter = 87,
  kRegErrorNotSupported = 120,
  kRegErrorMoreData = 234,
  kRegErrorNoMoreItems = 259,
  kRegErrorIoFailed = 1016,
  kRegErrorException = 1064,
  kRegErrorUnsupportedType = 1630,
};

enum : uint32_t { kRegCreatedNewKey = 1, kRegOpenedExistingKey = 2 };

class CRegistry {
 public:
  CRegistry();
  ~CRegistry();
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  BOOL Close();
  BOOL Connect(RegistryRoot root, const char* computerName = nullptr);
  BOOL Create(const char* subkey, const char* className = nullptr, uint32_t options = 0, uint32_t access = 0,
              const void* security = nullptr, uint32_t* disposition = nullptr);
  BOOL Open(const char* subkey, uint32_t access = 0);
  BOOL DeleteKey(const char* name);
  BOOL DeleteValue(const char* name);
  BOOL EnumerateKeys(uint32_t index, std::string& name, std::string& className);
  // data may be null to ask for the size only.
  BOOL EnumerateValues(uint32_t index, std::string& name, uint32_t& type, uint8_t* data, uint32_t& size);
  BOOL Flush();
  BOOL QueryInfo();
  // RegQueryValueEx: data may be null to ask for the size; too small a buffer gives
  // kRegErrorMoreData and the size needed. Texts come with their terminating zero.
  BOOL QueryValue(const char* name, uint32_t& type, uint8_t* data, uint32_t& size);

  BOOL GetStringValue(const char* name, std::string& value);
  BOOL GetDoubleWordValue(const char* name, uint32_t& value);
  BOOL GetBinaryValue(const char* name, std::vector<uint8_t>& value);
  BOOL GetStringArrayValue(const char* name, std::vector<std::string>& value);
  BOOL GetValue(const char* name, std::vector<std::string>& value) { return GetStringArrayValue(name, value); }
  BOOL GetValue(const char* name, std::string& value) { return GetStringValue(name, value); }
  BOOL GetValue(const char* name, uint32_t& value) { return GetDoubleWordValue(name, value); }
  BOOL GetValue(const char* name, std::vector<uint8_t>& value) { return GetBinaryValue(name, value); }

  BOOL SetValue(const char* name, uint32_t type, const uint8_t* data, uint32_t size);
  BOOL SetStringValue(const char* name, const std::string& value);
  BOOL SetDoubleWordValue(const char* name, uint32_t value);
  BOOL SetBinaryValue(const char* name, const std::vector<uint8_t>& value);
  BOOL SetStringArrayValue(const char* name, const std::vector<std::string>& value);
  BOOL SetValue(const char* name, const std::string& value) { return SetStringValue(name, value); }
  BOOL SetValue(const char* name, const std::vector<std::string>& value) { return SetStringArrayValue(name, value); }
  BOOL SetValue(const char* name, uint32_t value) { return SetDoubleWordValue(name, value); }
  BOOL SetValue(const char* name, const std::vector<uint8_t>& value) { return SetBinaryValue(name, value); }

  // Hives and security descriptors (none here).
  BOOL Load(const char* subkey, const char* fileName);
  BOOL UnLoad(const char* subkey);
  BOOL Save(const char* fileName, const void* security = nullptr);
  BOOL Restore(const char* fileName, uint32_t flags = 0);
  BOOL Replace(const char* subkey, const char* newFile, const char* oldFile);
  BOOL GetSecurity(uint32_t information, void* descriptor, uint32_t& size);
  BOOL SetSecurity(uint32_t information, const void* descriptor);
  BOOL NotifyChange(void* event, uint32_t filter, BOOL wholeSubtree, BOOL asynchronous);

  void GetClassName(std::string& name) const { name = m_className; }
  void GetComputerName(std::string& name) const { name = m_computerName; }
  void GetKeyName(std::string& name) const { name = m_keyName; }
  void GetRegistryName(std::string& name) const { name = m_registryName; }
  uint32_t GetErrorCode() const { return m_errorCode; }
  uint32_t GetNumberOfSubkeys() const { return m_numberOfSubkeys; }
  uint32_t GetNumberOfValues() const { return m_numberOfValues; }
  uint32_t GetLongestSubkeyNameLength() const { return m_longestSubkeyNameLength; }
  uint32_t GetLongestValueNameLength() const { return m_longestValueNameLength; }
  uint32_t GetLongestValueDataLength() const { return m_longestValueDataLength; }
  uint32_t GetLongestClassNameLength() const { return m_longestClassNameLength; }
  uint32_t GetSecurityDescriptorLength() const { return m_securityDescriptorLength; }
  uint64_t GetLastWriteTime() const { return m_lastWriteTime; }

 private:
  void m_Initialize();
  BOOL Fail(uint32_t code);
  BOOL Succeed();
  // Runs one store operation; memory exhaustion gives kRegErrorNotEnoughMemory, any other
  // exception kRegErrorException.
  template <class F>
  BOOL Guarded(F&& operation);
  std::string Below(const std::string& parent, const std::string& child) const;
  BOOL DeleteSubtree(const std::string& parentPath, const std::string& name);
  BOOL ReadTyped(const char* name, uint32_t wantedType, std::string& bytes);

  bool m_keyOpen = false;
  std::string m_keyPath;   // the open key's path in the store
  RegistryRoot m_root = 0;
  std::string m_rootPath;  // the root's path in the store
  uint32_t m_errorCode = 0;
  std::string m_className;
  std::string m_computerName;
  std::string m_keyName;
  std::string m_registryName;
  uint32_t m_numberOfSubkeys = 0;
  uint32_t m_numberOfValues = 0;
  uint32_t m_longestSubkeyNameLength = 0;
  uint32_t m_longestClassNameLength = 0;
  uint32_t m_longestValueNameLength = 0;
  uint32_t m_longestValueDataLength = 0;
  uint32_t m_securityDescriptorLength = 0;
  uint64_t m_lastWriteTime = 0;
};
