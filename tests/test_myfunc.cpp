#include <gtest/gtest.h>

#include "MyFunc.h"

using namespace q418;

TEST(MakeRGB, PacksWithoutMasking) {
  EXPECT_EQ(MakeRGB(255, 0, 0), 255);
  EXPECT_EQ(MakeRGB(0, 0, 255), 16711680);
  EXPECT_EQ(MakeRGB(0, 256, 0), 65536);
}
