#include "platform/SecretStore.h"

#include <chrono>

#include <gtest/gtest.h>

namespace {

TEST(SecretStore, memoryStoreKeepsReplacesAndRemoves) {
    platform::MemorySecretStore store;
    EXPECT_TRUE(store.read("smtppassword").available);
    EXPECT_FALSE(store.read("smtppassword").value);
    EXPECT_TRUE(store.write("smtppassword", "p\xE4ss\r\nword").available);
    EXPECT_EQ(store.read("smtppassword").value, "p\xE4ss\r\nword");
    EXPECT_TRUE(store.write("smtppassword", "").available);
    EXPECT_FALSE(store.read("smtppassword").value);
    store.unavailable = true;
    const platform::SecretStore::Result refused = store.write("smtppassword", "x");
    EXPECT_FALSE(refused.available);
    EXPECT_FALSE(refused.reason.empty());
}

// The real keyring: where the machine has one, a secret goes in and comes back byte for byte and
// is removed again; where it has none, every operation says so, with a reason, and soon.
TEST(SecretStore, keyringStoresOrSaysItCannot) {
    platform::KeychainSecretStore store("velumo-tests");
    store.timeoutMilliseconds = 5000;
    const auto started = std::chrono::steady_clock::now();
    const std::string secret = std::string("se\xE9") + '\0' + "cret";
    const platform::SecretStore::Result written = store.write("probe", secret);
    if (!written.available) {
        EXPECT_FALSE(written.reason.empty());
        const platform::SecretStore::Result read = store.read("probe");
        EXPECT_FALSE(read.available);
        EXPECT_FALSE(read.value);
    } else {
        EXPECT_EQ(store.read("probe").value, secret);
        EXPECT_TRUE(store.write("probe", "").available);
        EXPECT_FALSE(store.read("probe").value);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
