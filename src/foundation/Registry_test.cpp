/*
 * Runs CRegistry against a real profile store kept in a temporary directory. The fixture points
 * the process-wide store at a new file before each test and back at the old one afterwards. Tests
 * write through CRegistry and often look at the same key directly in the store, which checks the
 * stored form as well as the round trip. Failures are checked twice, by the returned 0 and by the
 * error code that stays behind.
 */
#include "foundation/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ProfileStore.h"
#include "testsupport/TestEnv.h"

using platform::ProfileStore;
using platform::RegType;

namespace {

// CRegistry always uses the single ProfileStore instance and cannot be handed another, so the
// instance itself has to be redirected.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path must be read before Reopen replaces it, or TearDown could not go back to it.
    saved_ = ProfileStore::Instance().Path();
    ProfileStore::Instance().Reopen(testenv::MakeTempDir("registry") + "/profile.conf");
  }
  void TearDown() override { ProfileStore::Instance().Reopen(saved_); }
  ProfileStore& Store() { return ProfileStore::Instance(); }
  std::string saved_;
};

// Asks the system in the same way as the class does, so the expected name holds on whichever
// machine runs the tests.
std::string HostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

}  // namespace

TEST_F(Registry, ConnectingRoots) {
  struct Case {
    RegistryRoot root;
    const char* computer;
    BOOL ok;
    uint32_t error;
    const char* registryName;
  };
  const std::string host = HostName();
  const Case cases[] = {
      {HKEY_CURRENT_USER, nullptr, 1, 0, "HKEY_CURRENT_USER"},
      {HKEY_CLASSES_ROOT, nullptr, 1, 0, "HKEY_CLASSES_ROOT"},
      {HKEY_CURRENT_USER, "elsewhere", 0, 6, ""},
      {HKEY_CLASSES_ROOT, host.c_str(), 0, 6, ""},  // named at all, even this computer
      {HKEY_LOCAL_MACHINE, nullptr, 0, 120, ""},
      {HKEY_USERS, host.c_str(), 0, 120, ""},
      {HKEY_LOCAL_MACHINE, "elsewhere", 0, 53, ""},
      {0x12345678, nullptr, 0, 6, ""},
  };
  for (const Case& c : cases) {
    // A new object for each case: a refused Connect keeps what was there before, so a shared one
    // would still show the registry name of an earlier success.
    CRegistry reg;
    EXPECT_EQ(reg.Connect(c.root, c.computer), c.ok) << c.root;
    EXPECT_EQ(reg.GetErrorCode(), c.error) << c.root;
    std::string name;
    reg.GetRegistryName(name);
    EXPECT_EQ(name, c.registryName);
    // A refused Connect stores no computer name, so there is one to compare only after a success.
    if (c.ok) {
      reg.GetComputerName(name);
      EXPECT_EQ(name, host);
    }
  }
}

TEST_F(Registry, CurrentUserIsTheProfileRoot) {
  CRegistry reg;
  ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
  uint32_t disposition = 0;
  ASSERT_EQ(reg.Create("Software\\Test\\Key", nullptr, 0, 0, nullptr, &disposition), 1);
  EXPECT_EQ(disposition, kRegCreatedNewKey);
  ASSERT_EQ(reg.SetStringValue("Text", "hello"), 1);
  // Chosen to have the top bit set: the store's GetInt reads the same four bytes as a signed
  // number, which makes it -2.
  ASSERT_EQ(reg.SetDoubleWordValue("Number", 0xFFFFFFFEu), 1);
  EXPECT_EQ(Store().GetString("Software\\Test\\Key", "Text", ""), "hello");
  EXPECT_EQ(Store().GetInt("Software\\Test\\Key", "Number", 0), -2);
  // The same key again: this time it is found, and the disposition changes from created to opened.
  ASSERT_EQ(reg.Create("Software\\Test\\Key", nullptr, 0, 0, nullptr, &disposition), 1);
  EXPECT_EQ(disposition, kRegOpenedExistingKey);

  // The classes root is the user's Software\Classes.
  CRegistry classes;
  ASSERT_EQ(classes.Connect(HKEY_CLASSES_ROOT), 1);
  ASSERT_EQ(classes.Create(".vcc"), 1);
  ASSERT_EQ(classes.SetStringValue("", "CourseFile"), 1);
  EXPECT_EQ(Store().GetString("Software\\Classes\\.vcc", "", "x"), "CourseFile");
}

TEST_F(Registry, ValuesOfEveryType) {
  CRegistry reg;
  ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
  ASSERT_EQ(reg.Create("Values"), 1);
  ASSERT_EQ(reg.SetValue("Text", std::string("abc")), 1);
  ASSERT_EQ(reg.SetValue("Number", uint32_t{7}), 1);
  // The zero in the middle shows that binary data, unlike a text, is not cut there.
  ASSERT_EQ(reg.SetValue("Bytes", std::vector<uint8_t>{1, 0, 255}), 1);
  ASSERT_EQ(reg.SetValue("List", std::vector<std::string>{"a", "b"}), 1);

  // Two one-letter texts are stored as a, 0, b, 0, 0.
  auto stored = Store().GetValue("Values", "List");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->type, RegType::MultiSz);
  EXPECT_EQ(stored->data, std::string("a\0b\0\0", 5));

  std::string text;
  uint32_t number = 0;
  // The outputs start with old content, longer than the new value in the case of the bytes, to
  // show that the getters replace it and do not append.
  std::vector<uint8_t> bytes = {9, 9, 9, 9};
  std::vector<std::string> list = {"old"};
  EXPECT_EQ(reg.GetValue("Text", text), 1);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(reg.GetValue("Number", number), 1);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(reg.GetValue("Bytes", bytes), 1);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 255}));
  EXPECT_EQ(reg.GetValue("List", list), 1);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));

  ASSERT_EQ(reg.SetStringArrayValue("Empty", {}), 1);
  // No texts leave only the zero that closes the list, and reading that back gives an empty list.
  EXPECT_EQ(Store().GetValue("Values", "Empty")->data, std::string(1, '\0'));
  EXPECT_EQ(reg.GetStringArrayValue("Empty", list), 1);
  EXPECT_TRUE(list.empty());

  // A text is read with its terminating zero; a short buffer gives the size needed.
  uint32_t type = 0, size = 0;
  // With no buffer the incoming size of 0 does not matter; the call succeeds and reports three
  // letters plus the zero.
  EXPECT_EQ(reg.QueryValue("Text", type, nullptr, size), 1);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 4u);
  uint8_t buffer[8] = {};
  size = 2;
  EXPECT_EQ(reg.QueryValue("Text", type, buffer, size), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorMoreData);
  EXPECT_EQ(size, 4u);
  // The failed call has overwritten size with 4, so the capacity has to be set again.
  size = sizeof buffer;
  EXPECT_EQ(reg.QueryValue("Text", type, buffer, size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), std::string("abc\0", 4));

  // Create does not count and SetValue does not update the counts, so the figures are right only
  // after this call.
  EXPECT_EQ(reg.QueryInfo(), 1);
  // Text, Number, Bytes, List and Empty.
  EXPECT_EQ(reg.GetNumberOfValues(), 5u);
  EXPECT_EQ(reg.GetNumberOfSubkeys(), 0u);
  EXPECT_EQ(reg.GetLongestValueNameLength(), 6u);  // "Number"
  // The list takes 5 bytes; Text and Number take 4 each, Bytes 3 and Empty 1.
  EXPECT_EQ(reg.GetLongestValueDataLength(), 5u);  // the list
}

TEST_F(Registry, MissingValuesWrongTypesAndMissingArguments) {
  CRegistry reg;
  ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
  ASSERT_EQ(reg.Create("Values"), 1);
  ASSERT_EQ(reg.SetDoubleWordValue("Number", 1), 1);

  // A text is put in beforehand so that the test can see it being cleared, both for a missing
  // value and below for one of the wrong type.
  std::string text = "previous";
  EXPECT_EQ(reg.GetStringValue("Missing", text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorFileNotFound);
  text = "previous";
  EXPECT_EQ(reg.GetStringValue("Number", text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorUnsupportedType);
  EXPECT_EQ(reg.DeleteValue("Missing"), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorFileNotFound);

  uint8_t byte = 0;
  uint32_t size = 0;
  struct Case {
    const char* what;
    BOOL result;
  };
  // The calls run while this array is being filled, in the order written; the loop below only
  // looks at the results they returned.
  const Case cases[] = {
      {"SetValue without a name", reg.SetValue(nullptr, kRegDword, &byte, 1)},
      {"SetValue without data", reg.SetValue("x", kRegDword, nullptr, 0)},
      {"GetStringValue without a name", reg.GetStringValue(nullptr, text)},
      {"DeleteKey without a name", reg.DeleteKey(nullptr)},
      {"Create without a name", reg.Create(nullptr)},
      {"Load without a file", reg.Load("sub", nullptr)},
      {"UnLoad without a subkey", reg.UnLoad(nullptr)},
      {"Save without a file", reg.Save(nullptr)},
      {"Restore without a file", reg.Restore(nullptr)},
      {"Replace without the old file", reg.Replace("sub", "new", nullptr)},
      {"GetSecurity without a descriptor", reg.GetSecurity(4, nullptr, size)},
      {"SetSecurity without a descriptor", reg.SetSecurity(4, nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, 0) << c.what;
  // Each call above stored 87; the last one shows it.
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorInvalidParameter);

  // With its argument present the call gets past the check and ends at the general refusal, so the
  // path is not used.
  EXPECT_EQ(reg.Save("/tmp/x"), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorNotSupported);
  // A success replaces the code of the failure before it. Flush needs an open key, which the
  // Create at the start of the test left.
  EXPECT_EQ(reg.Flush(), 1);
  EXPECT_EQ(reg.GetErrorCode(), 0u);
}

TEST_F(Registry, NothingWorksBeforeConnectOrOpen) {
  CRegistry reg;
  // There is no root yet, so Create cannot build a path; the write after it fails because no key
  // is open.
  EXPECT_EQ(reg.Create("Key"), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorInvalidHandle);
  EXPECT_EQ(reg.SetDoubleWordValue("x", 1), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorInvalidHandle);
  ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
  EXPECT_EQ(reg.Open("Missing"), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorFileNotFound);
  // A plain name needs an open key, and the Open that just failed left none.
  EXPECT_EQ(reg.DeleteKey("Child"), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorInvalidHandle);
  // Opening must not create the key it looks for.
  EXPECT_FALSE(Store().KeyExists("Missing"));
}

TEST_F(Registry, DeletingKeysWithEverythingBelow) {
  CRegistry reg;
  ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
  // "Childish" begins with the same letters as "Child", so it shows whether the deletion keeps to
  // whole key names.
  for (const char* key : {"Parent\\Child\\Grand\\Deep", "Parent\\Child\\Other", "Parent\\Sibling", "Parent\\Childish"}) {
    ASSERT_EQ(reg.Create(key), 1);
    ASSERT_EQ(reg.SetDoubleWordValue("v", 1), 1);
  }
  // The failed Open also closes the last created key, so the next deletion has to find its parent
  // from the root.
  ASSERT_EQ(reg.Open("Software"), 0);  // nothing there yet

  // Two levels: the parent is opened from the root and stays open.
  ASSERT_EQ(reg.DeleteKey("Parent\\Child"), 1);
  EXPECT_FALSE(Store().KeyExists("Parent\\Child"));
  EXPECT_FALSE(Store().KeyExists("Parent\\Child\\Grand\\Deep"));
  EXPECT_TRUE(Store().KeyExists("Parent\\Sibling"));
  EXPECT_TRUE(Store().KeyExists("Parent\\Childish"));
  std::string name;
  reg.GetKeyName(name);
  EXPECT_EQ(name, "Parent");
  // Opening the parent counted three subkeys before Child was deleted; counting again leaves
  // Sibling and Childish.
  ASSERT_EQ(reg.QueryInfo(), 1);
  EXPECT_EQ(reg.GetNumberOfSubkeys(), 2u);

  // One level: below the open key.
  ASSERT_EQ(reg.DeleteKey("Sibling"), 1);
  EXPECT_FALSE(Store().KeyExists("Parent\\Sibling"));
  // The parent is still open, so this second attempt fails because the child is gone and not for
  // lack of a key.
  EXPECT_EQ(reg.DeleteKey("Sibling"), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorFileNotFound);

  // A parent that does not exist: nothing deleted, the old key name stays.
  EXPECT_EQ(reg.DeleteKey("Nowhere\\Childish"), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorFileNotFound);
  reg.GetKeyName(name);
  EXPECT_EQ(name, "Parent");
  EXPECT_TRUE(Store().KeyExists("Parent\\Childish"));
}

TEST_F(Registry, EnumeratingKeysAndValues) {
  CRegistry reg;
  ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
  ASSERT_EQ(reg.Create("E\\One"), 1);
  ASSERT_EQ(reg.Create("E\\Two"), 1);
  ASSERT_EQ(reg.Open("E"), 1);
  ASSERT_EQ(reg.SetStringValue("Name", "x"), 1);
  // The count comes from Open, which ran after both subkeys were created; the value written since
  // then does not change it.
  EXPECT_EQ(reg.GetNumberOfSubkeys(), 2u);

  std::vector<std::string> keys;
  std::string name, className;
  for (uint32_t i = 0; reg.EnumerateKeys(i, name, className); ++i) keys.push_back(name);
  // The loop stops on any failure, so the code has to confirm that it was the end of the list.
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorNoMoreItems);
  EXPECT_EQ(keys, (std::vector<std::string>{"One", "Two"}));

  // The size goes in as the buffer's capacity and comes back as 2, the letter and its zero.
  uint32_t type = 0, size = 16;
  uint8_t data[16] = {};
  ASSERT_EQ(reg.EnumerateValues(0, name, type, data, size), 1);
  EXPECT_EQ(name, "Name");
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(reg.EnumerateValues(1, name, type, data, size), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorNoMoreItems);
}

TEST_F(Registry, CloseEmptiesEverything) {
  CRegistry reg;
  ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
  ASSERT_EQ(reg.Create("K"), 1);
  ASSERT_EQ(reg.Close(), 1);
  // Starts with some text so that an empty result proves the getter wrote to it.
  std::string s = "x";
  reg.GetRegistryName(s);
  EXPECT_EQ(s, "");
  reg.GetKeyName(s);
  EXPECT_EQ(s, "");
  // Close has dropped the key, so the write is refused before it reaches the store.
  EXPECT_EQ(reg.SetDoubleWordValue("v", 1), 0);
  EXPECT_EQ(reg.GetErrorCode(), kRegErrorInvalidHandle);
}
