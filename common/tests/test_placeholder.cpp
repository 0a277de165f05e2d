/*
 * A lone test that passes once the gtest binary builds and runs.
 */
#include <gtest/gtest.h>
TEST(Common, Builds) { SUCCEED(); }
