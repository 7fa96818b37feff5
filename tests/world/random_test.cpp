#include "world/random.h"

#include <gtest/gtest.h>

namespace dk {
namespace {

TEST(Random, SameSeedSameStreamOnEveryBuild) {
  Random a, b;
  SeedRandom(a, 42);
  SeedRandom(b, 42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(NextRandom(a), NextRandom(b));
  // A fixed value pins the algorithm: changing it would change every game of a given seed.
  Random c;
  SeedRandom(c, 1);
  EXPECT_EQ(NextRandom(c), 0xb3f2af6d0fc710c5ULL);
}

TEST(Random, RangesHold) {
  Random r;
  SeedRandom(r, 7);
  int counts[8] = {};
  for (int i = 0; i < 80000; ++i) {
    const Real x = RandomReal(r);
    ASSERT_GE(x, 0.0_r);
    ASSERT_LT(x, 1.0_r);
    const std::int32_t k = RandomBelow(r, 8);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 8);
    ++counts[k];
  }
  for (int c : counts) EXPECT_NEAR(c, 10000, 600);
  EXPECT_EQ(RandomBelow(r, 1), 0);
  EXPECT_EQ(RandomBelow(r, 0), 0);
}

}  // namespace
}  // namespace dk
