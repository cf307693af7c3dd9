/*
 * Checks CGuid from outside: its integer and text forms and their way back, equality, creation,
 * and the behaviour after a fork. A fixed sample value feeds the conversion tests, while the
 * creation tests draw real random values or install their own generator. The generator is shared
 * by the whole process, so a test that replaces it must put the default back before it ends.
 */
#include "storage/Guid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// All sixteen bytes differ, so a swapped or misplaced byte in a conversion shows up in the result.
CGuid Sample() {
  CGuid g;
  g.Value().Data1 = 0x12345678;
  g.Value().Data2 = 0x9abc;
  g.Value().Data3 = 0xdef0;
  const uint8_t d4[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  std::memcpy(g.Value().Data4, d4, 8);
  return g;
}

// Rising bytes from 0xA0 make the byte order visible; the status 1739 makes Create clear Data4.
int LocalOnlyGenerator(uint8_t out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(0xA0 + i);
  return 1739;
}

// A null generator restores the default, and doing it in the destructor covers an early return
// from the test as well.
struct GeneratorReset {
  ~GeneratorReset() { CGuid::SetGenerator(nullptr); }
};

}  // namespace

TEST(Guid, FourIntegerForm) {
  CGuid g = Sample();
  int32_t a, b, c, d;
  g.GetAsInts(a, b, c, d);
  EXPECT_EQ(static_cast<uint32_t>(a), 0x12345678u);
  EXPECT_EQ(static_cast<uint32_t>(b), 0xdef09abcu);  // Data2 low, Data3 high
  EXPECT_EQ(static_cast<uint32_t>(c), 0x67452301u);  // Data4[0] lowest
  EXPECT_EQ(static_cast<uint32_t>(d), 0xefcdab89u);
  CGuid back;
  back.SetFromInts(a, b, c, d);
  EXPECT_TRUE(back == g);

  CGuid fresh(1);
  fresh.GetAsInts(a, b, c, d);
  CGuid copy;
  copy.SetFromInts(a, b, c, d);
  EXPECT_TRUE(copy == fresh);
}

TEST(Guid, Texts) {
  CGuid g = Sample();
  struct Case { int braces, blanks, underscores; const char* text; };
  const Case cases[] = {
      {0, 0, 0, "12345678-9abc-def0-0123-456789abcdef"},
      {1, 0, 0, "{12345678-9abc-def0-0123-456789abcdef}"},
      {0, 1, 0, " 12345678-9abc-def0-0123-456789abcdef "},
      {0, 0, 1, "12345678_9abc_def0_0123_456789abcdef"},
      {1, 1, 1, " {12345678_9abc_def0_0123_456789abcdef} "},
  };
  for (const Case& c : cases) EXPECT_EQ(g.ToString(c.braces, c.blanks, c.underscores), c.text);
  // 36 characters of digits and separators, plus two braces and two blanks.
  EXPECT_EQ(g.ToString(1, 1, 1).size(), 40u);
  EXPECT_EQ(g.GetNodeText(), "45-67-89-AB-CD-EF");

  CGuid parsed;
  parsed.FromString("12345678-9ABC-def0-0123-456789abcdef");
  EXPECT_TRUE(parsed == g);
  // Texts that do not parse leave the value alone.
  for (const char* bad : {"", "{12345678-9abc-def0-0123-456789abcdef}", "12345678-9abc-def0-0123-456789abcdeg",
                          "12345678+9abc-def0-0123-456789abcdef"}) {
    CGuid keep = g;
    keep.FromString(bad);
    EXPECT_TRUE(keep == g) << bad;
  }
}

TEST(Guid, CreateFlagAndEquality) {
  EXPECT_TRUE(CGuid(0) == CGuid(0));
  // Only 1 asks for a fresh value; 2 gives all zero like the default.
  EXPECT_TRUE(CGuid(2) == CGuid());
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    CGuid g(1);
    EXPECT_FALSE(g == CGuid(0));
    std::string t = g.ToString();
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), the high nibble of Data3.
    EXPECT_EQ(t[14], '4') << t;  // random kind of value
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 50u);
  CGuid a = Sample(), b = Sample();
  b.Value().Data4[7] ^= 1;
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
}

TEST(Guid, LocalOnlyValueClearsNode) {
  GeneratorReset reset;
  CGuid::SetGenerator(&LocalOnlyGenerator);
  CGuid g(1);
  // The bytes A0 A1 A2 A3 are read lowest first. Data3 stays 0xA7A6 because the version bits are
  // set in the default generator, not in Create.
  EXPECT_EQ(g.Value().Data1, 0xA3A2A1A0u);
  EXPECT_EQ(g.Value().Data2, 0xA5A4u);
  EXPECT_EQ(g.Value().Data3, 0xA7A6u);
  const uint8_t zero[8] = {};
  EXPECT_EQ(std::memcmp(g.Value().Data4, zero, 8), 0);
}

// The value made before the fork fills the pool, so the child would inherit unused random bytes if
// the page were not wiped.
TEST(Guid, ForkedChildNeverRepeatsItsParentsValues) {
  // New values are handed out from randomness read ahead; a child made by fork must not give
  // out the values its parent gives out next.
  CGuid first(1);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string texts;
    for (int i = 0; i < 20; ++i) texts += CGuid(1).ToString();
    const bool written = ::write(fds[1], texts.data(), texts.size()) == static_cast<ssize_t>(texts.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  std::string fromChild;
  char buffer[512];
  // The loop ends at end of file, which needs the parent's own write end closed first. The child's
  // 720 bytes exceed the buffer, so one read is not enough.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) fromChild.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const size_t width = first.ToString().size();
  ASSERT_EQ(fromChild.size(), 20 * width);
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) seen.insert(CGuid(1).ToString());
  for (size_t at = 0; at < fromChild.size(); at += width) seen.insert(fromChild.substr(at, width));
  // 20 values from each process, all different; a repeated one would shrink the set.
  EXPECT_EQ(seen.size(), 40u);
}
