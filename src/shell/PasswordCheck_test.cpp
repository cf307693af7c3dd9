#include "shell/PasswordCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordCheck, CheckValuesStartFromAllOnesWithoutFinalInversion) {
  struct Case {
    const char* entry;
    uint32_t check;
  } cases[] = {
      {"secret", 0xA35D171Au},
      {"abc", 0xCADBBE3Du},
      {"", 0xFFFFFFFFu},  // the empty entry
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordCheckValue(c.entry), c.check) << c.entry;
}

TEST(PasswordCheck, CheckValueModeComparesChecksPlainModeComparesText) {
  const uint32_t secret = PasswordCheckValue("secret");
  struct Case {
    int32_t mode;
    const char* entry;
    const char* storedText;
    uint32_t storedCheck;
    bool accepted;
  } cases[] = {
      {1, "secret", "", secret, true},
      {1, "Secret", "", secret, false},  // every character counts, letter case too
      {1, "secret ", "", secret, false},
      {1, "", "", 0xFFFFFFFFu, true},  // empty entry only against the empty entry's check
      {1, "", "", secret, false},
      {1, "secret", "secret", 0, false},  // the stored text plays no part in check-value mode
      {0, "secret", "secret", 0, true},
      {0, "Secret", "secret", PasswordCheckValue("Secret"), false},  // plain mode ignores the check
      {2, "x", "x", 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordEntryAccepted(c.mode, c.entry, c.storedText, c.storedCheck), c.accepted)
        << c.mode << " '" << c.entry << "'";
  }
}

TEST(PasswordCheck, TwoTextsWithTheSameCheckValueAreBothAccepted) {
  // Appending the four little-endian bytes of the running value (before inversion) brings this
  // reflected checksum back to zero; any two texts so extended share the check value 0.
  auto closed = [](std::string text) {
    uint32_t crc = PasswordCheckValue(text);
    for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return text;
  };
  const std::string a = closed("alpha"), b = closed("bravo");
  ASSERT_NE(a, b);
  ASSERT_EQ(PasswordCheckValue(a), PasswordCheckValue(b));
  EXPECT_TRUE(PasswordEntryAccepted(1, a, "", PasswordCheckValue(b)));
  EXPECT_TRUE(PasswordEntryAccepted(1, b, "", PasswordCheckValue(a)));
}

}  // namespace
