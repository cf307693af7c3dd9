#include "foundation/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "foundation/ChildIds.h"

namespace {

// Plays back a fixed list of values and records every seed it was given.
class ScriptedGenerator : public CRandomGenerator {
 public:
  explicit ScriptedGenerator(std::vector<int> values) : values_(std::move(values)) {}
  void Seed(uint32_t seed) override {
    seeds.push_back(seed);
    pos_ = 0;
  }
  int Next() override { return values_[pos_++ % values_.size()]; }
  std::vector<uint32_t> seeds;

 private:
  std::vector<int> values_;
  size_t pos_ = 0;
};

class RandomTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetRandomGenerator(nullptr);
    SetRandomSeedSource(nullptr);
  }
};

TEST_F(RandomTest, BuiltInGeneratorIsTheSameEverywhere) {
  RandomGenerator().Seed(1);
  // The first values of the classic 15-bit generator seeded with 1.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(RandomInt(-1), e);
  RandomGenerator().Seed(12345);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(RandomInt(-1));
  RandomGenerator().Seed(12345);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomInt(-1), a[static_cast<size_t>(i)]);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int v) { return v >= 0 && v <= kRandomMax; }));
}

TEST_F(RandomTest, RandomIntTakesTheModulo) {
  ScriptedGenerator g({17, 17, 17, 17});
  SetRandomGenerator(&g);
  EXPECT_EQ(RandomInt(5), 2);
  EXPECT_EQ(RandomInt(17), 0);
  EXPECT_EQ(RandomInt(-1), 17);
  EXPECT_EQ(RandomInt(0), 0);  // no division by zero
}

TEST_F(RandomTest, SeedRandomUsesTheSeedSource) {
  ScriptedGenerator g({0});
  SetRandomGenerator(&g);
  SetRandomSeedSource([] { return uint32_t{777}; });
  SeedRandom();
  EXPECT_EQ(g.seeds, std::vector<uint32_t>{777});
}

TEST_F(RandomTest, PermutationFollowsTheDrawsFromTheLastPlaceDown) {
  // n = 4: draws modulo 5, 4, 3, 2 pick from what is left of 0..4.
  ScriptedGenerator g({3, 0, 5, 7});
  SetRandomGenerator(&g);
  SetRandomSeedSource([] { return uint32_t{9}; });
  // left {0,1,2,3,4}: 3%5=3 -> place 4 = 3; left {0,1,2,4}: 0%4=0 -> place 3 = 0;
  // left {1,2,4}: 5%3=2 -> place 2 = 4; left {1,2}: 7%2=1 -> place 1 = 2; place 0 = 1.
  EXPECT_EQ(RandomPermutation(4), (std::vector<int>{1, 2, 4, 0, 3}));
  EXPECT_EQ(g.seeds, std::vector<uint32_t>{9});  // seeded once per call
}

TEST_F(RandomTest, PermutationsWithinOneSecondAreEqualAndComplete) {
  SetRandomSeedSource([] { return uint32_t{1700000000}; });
  for (int n : {0, 1, 7, 100}) {
    std::vector<int> a = RandomPermutation(n);
    std::vector<int> b = RandomPermutation(n);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(static_cast<size_t>(n) + 1);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
  }
  std::vector<int> first = RandomPermutation(100);
  SetRandomSeedSource([] { return uint32_t{1700000001}; });
  EXPECT_NE(RandomPermutation(100), first);  // the next second gives another order
  EXPECT_TRUE(RandomPermutation(-1).empty());
}

TEST(ChildIds, StartAt5000AndRestartAt6000) {
  // The counter is process-wide and nothing else in this test program takes ids from it.
  EXPECT_EQ(NextChildId(), 5000);
  EXPECT_EQ(NextChildId(), 5001);
  ResetChildIds();
  EXPECT_EQ(NextChildId(), 6000);
  EXPECT_EQ(NextChildId(), 6001);
  EXPECT_EQ(NextChildId(), 6002);
  ResetChildIds();
  EXPECT_EQ(NextChildId(), 6000);
}

}  // namespace
