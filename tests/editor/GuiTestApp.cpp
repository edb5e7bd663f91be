#include "support/GuiTestEnvironment.h"

// The editor suite's one QApplication, with the fixed style and font its pixel checks need.
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);
