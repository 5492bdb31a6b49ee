#include "host/bus_costs.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(BusCostsTest, StartUpPausesAndOneReadOnThePrinterPort) {
  broadcast::BusCosts costs;
  std::string error;
  ASSERT_TRUE(MeasureBusCosts(costs, &error)) << error;
  // The start-up clears eight page memories with a pause of 80 ms after
  // each; the register writes before add little.
  EXPECT_GE(costs.startup_seconds, 0.64);
  EXPECT_LT(costs.startup_seconds, 0.70);
  // A subpage's control row, header text and rows (962 bytes) over the
  // bit-banged bus: about nine port accesses a bit at about 1 us each.
  EXPECT_GT(costs.read_seconds, 0.060);
  EXPECT_LT(costs.read_seconds, 0.095);
}

}  // namespace
}  // namespace host
