#include "platform/SecretStore.h"
#include "support/GuiTestEnvironment.h"

namespace {
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

// No test reads or changes the user's real keyring: secrets stay in memory for the whole suite.
platform::MemorySecretStore secrets;
[[maybe_unused]] const bool secretsInstalled = (platform::setSecretStore(&secrets), true);
}  // namespace
