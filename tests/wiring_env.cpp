// Built into every test executable above the layers: the program is registered (tables,
// pickers, bars, update list) before the first test, as the start program does.
#include <gtest/gtest.h>

#include "wiring/wiring.h"

namespace {

class Wiring : public ::testing::Environment {
  public:
    void SetUp() override { tb::wiring::registerAll(); }
};

::testing::Environment* const wiring = ::testing::AddGlobalTestEnvironment(new Wiring);

}  // namespace
