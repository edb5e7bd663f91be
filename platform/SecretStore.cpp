/*
 * Keeps named secrets either in the platform keyring, through one blocking QtKeychain job per
 * call, or in an in-memory map, and hands out the process-wide store. runJob maps each job's
 * outcome onto a Result: success fills the value, a missing entry counts as success without a
 * value, and any other error or the time limit marks the store unavailable with a reason.
 * secretStore returns the store installed through setSecretStore while one is installed, else one
 * keyring store made on first use.
 */
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// Not owned; while null, secretStore falls back to its own keyring store.
SecretStore* current = nullptr;

// Runs one keyring job to its end (or the time limit) and reports it. The job deletes itself
// once finished, also when it finishes only after the time limit has passed.
SecretStore::Result runJob(QKeychain::Job* job, int timeoutMilliseconds, QByteArray* data) {
    job->setAutoDelete(true);
    // A keyring that is missing must never send the secret to a clear-text file instead.
    job->setInsecureFallback(false);

    SecretStore::Result result;
    bool done = false;
    QEventLoop loop;
    // Receiver of both the finished handler and the timer: when it is destroyed on return, both
    // connections go, so a job that finishes after the time limit no longer touches this frame's
    // locals.
    QObject context;
    QObject::connect(job, &QKeychain::Job::finished, &context, [&](QKeychain::Job* finished) {
        done = true;
        const QKeychain::Error error = finished->error();
        if (error == QKeychain::NoError) {
            if (data != nullptr) {
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) *data = read->binaryData();
                result.value = std::string(data->constData(), static_cast<std::size_t>(data->size()));
            }
        } else if (error != QKeychain::EntryNotFound) {
            result.available = false;
            result.reason = finished->errorString().toStdString();
            if (result.reason.empty()) result.reason = "the keyring refused the request";
        }
        loop.quit();
    });
    QTimer::singleShot(timeoutMilliseconds, &context, [&] { loop.quit(); });
    job->start();
    // A job that finished inside start() has already set done; running the loop then would wait
    // for a quit that already happened, until the time limit. User input stays queued while
    // waiting.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        result.available = false;
        result.reason = "the keyring did not answer";
    }
    return result;
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(std::string service) : service(std::move(service)) {}

SecretStore::Result KeychainSecretStore::read(const std::string& name) {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(service));
    job->setKey(QString::fromLatin1(name));
    QByteArray data;
    return runJob(job, timeoutMilliseconds, &data);
}

SecretStore::Result KeychainSecretStore::write(const std::string& name, const std::string& secret) {
    if (secret.empty()) {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(service));
        job->setKey(QString::fromLatin1(name));
        return runJob(job, timeoutMilliseconds, nullptr);
    }
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(service));
    job->setKey(QString::fromLatin1(name));
    job->setBinaryData(QByteArray(secret.data(), static_cast<qsizetype>(secret.size())));
    return runJob(job, timeoutMilliseconds, nullptr);
}

SecretStore::Result MemorySecretStore::read(const std::string& name) {
    Result result;
    if (unavailable) {
        result.available = false;
        result.reason = "no keyring on this machine";
        return result;
    }
    if (auto it = entries.find(name); it != entries.end()) result.value = it->second;
    return result;
}

SecretStore::Result MemorySecretStore::write(const std::string& name, const std::string& secret) {
    Result result;
    if (unavailable) {
        result.available = false;
        result.reason = "no keyring on this machine";
        return result;
    }
    if (secret.empty())
        entries.erase(name);
    else
        entries[name] = secret;
    return result;
}

SecretStore& secretStore() {
    static KeychainSecretStore keyring("velumo");
    return current != nullptr ? *current : keyring;
}

void setSecretStore(SecretStore* replacement) { current = replacement; }

}  // namespace platform
