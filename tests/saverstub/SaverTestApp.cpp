/*
 * Registers the GUI test environment for every test in this program.
 */
#include "support/GuiTestEnvironment.h"

namespace {
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);
}
