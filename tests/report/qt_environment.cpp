/*
 * Registers the Qt application environment with GoogleTest during static initialization.
 */
#include "report/report_fixture.h"

namespace {
[[maybe_unused]] auto* const env =
    ::testing::AddGlobalTestEnvironment(new tb::report::testing::QtEnvironment);
}  // namespace
