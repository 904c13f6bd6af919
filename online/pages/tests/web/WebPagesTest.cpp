#include <gtest/gtest.h>
TEST(WebPagesPlaceholder, Builds) {}
