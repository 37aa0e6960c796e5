/*
 * Builds a small network and expects two layers, inputs not counted.
 */
#include <gtest/gtest.h>
#include "neuralnet/vadov.h"
TEST(Placeholder, Builds) { vadov::TwoLayerNetwork net(2, 2, 1); EXPECT_EQ(net.getLayerCount(), 2); }
