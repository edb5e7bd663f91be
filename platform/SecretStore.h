#pragma once
// Protected per-user storage for secrets such as the SMTP password, behind one small interface:
// the program keeps such values out of its own files, and tests put an in-memory store in place
// of the user's real keyring.

#include <map>
#include <optional>
#include <string>

namespace platform {

class SecretStore {
public:
    // The outcome of one operation. `available` is false when the platform has no protected
    // storage to offer (no keyring service, access refused); `reason` then says why.
    struct Result {
        bool available = true;
        std::optional<std::string> value;  // reads: the stored secret, none when nothing is stored
        std::string reason;
    };

    virtual ~SecretStore() = default;
    virtual Result read(const std::string& name) = 0;
    // Stores the secret; an empty secret removes the entry.
    virtual Result write(const std::string& name, const std::string& secret) = 0;
};

// The platform's keyring (Secret Service, KWallet, Windows credentials, macOS keychain) through
// QtKeychain. It never falls back to a file in the clear: without a keyring every operation
// answers unavailable.
class KeychainSecretStore : public SecretStore {
public:
    // Entries are kept under this service name, one per secret name.
    explicit KeychainSecretStore(std::string service);
    Result read(const std::string& name) override;
    Result write(const std::string& name, const std::string& secret) override;

    // How long one operation may wait for the keyring before it counts as unavailable.
    int timeoutMilliseconds = 15000;

private:
    std::string service;
};

// Secrets held in memory only, for tests and for runs that want nothing kept.
class MemorySecretStore : public SecretStore {
public:
    Result read(const std::string& name) override;
    Result write(const std::string& name, const std::string& secret) override;

    std::map<std::string, std::string> entries;
    // Answers every operation as unavailable, as a machine without a keyring does.
    bool unavailable = false;
};

// The process-wide store: the keyring unless a test installed its own.
SecretStore& secretStore();
// Installs a store (not owned); nullptr goes back to the keyring.
void setSecretStore(SecretStore* replacement);

}  // namespace platform
