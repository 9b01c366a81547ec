#include <gtest/gtest.h>
TEST(XpsPagesPlaceholder, Builds) {}
