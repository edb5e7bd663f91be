#include "shell/model/kvmailsender.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <curl/curl.h>

namespace {

// The part of the message not yet given to libcurl; readMessage moves its start forward.
struct upload {
    std::string_view rest;
};

// Copies at most size * count bytes into libcurl's buffer. Once `rest` is empty it returns 0,
// which ends the upload.
size_t readMessage(char* buffer, size_t size, size_t count, void* userdata) {
    auto* u = static_cast<upload*>(userdata);
    const size_t n = std::min(size * count, u->rest.size());
    std::memcpy(buffer, u->rest.data(), n);
    u->rest.remove_prefix(n);
    return n;
}

// Runs the caller's callback only if one was given; returning 0 lets the transfer go on, since a
// nonzero value would abort it.
int transferProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* progress = static_cast<const std::function<void()>*>(userdata);
    if (*progress) (*progress)();
    return 0;
}

// Letters, digits, "-", "." and "_"; a "/", "@", blank or control character makes the host fail.
bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

std::optional<std::string> kvmailsender::serverAddress(std::string_view host) {
    while (!host.empty() && host.front() == ' ') host.remove_prefix(1);
    while (!host.empty() && host.back() == ' ') host.remove_suffix(1);
    std::string_view name = host;
    std::string_view port;
    // Between the brackets only hex digits, ":" and "." are allowed, and there must be at least
    // one character, because close < 2 refuses "[]".
    if (!host.empty() && host.front() == '[') {
        // [IPv6 address] with an optional port.
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close < 2) return std::nullopt;
        for (char c : host.substr(1, close - 1))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return std::nullopt;
        name = host.substr(0, close + 1);
        std::string_view after = host.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else {
        // The split is at the first ":", so "host:25:1" leaves the port "25:1", which fails the
        // digit check below.
        const std::size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            name = host.substr(0, colon);
            port = host.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
        if (name.empty()) return std::nullopt;
        for (char c : name)
            if (!isHostCharacter(c)) return std::nullopt;
    }
    long number = 0;
    // The check stops as soon as the number passes 65535, so the value never overflows. An
    // explicit port of 0 is refused; no port at all leaves libcurl's default.
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
        if (number > 65535) return std::nullopt;
    }
    if (!port.empty() && number == 0) return std::nullopt;
    return std::string(number == 465 ? "smtps://" : "smtp://") + std::string(host);
}

std::optional<std::string> kvmailsender::send(const kvmailconfiguration& configuration, const std::string& from,
                                              const std::string& to, std::string_view message,
                                              const std::function<void()>& progress) {
    const std::optional<std::string> address = serverAddress(configuration.host);
    if (!address) return "the SMTP server setting is not a host name (with an optional port): " + configuration.host;

    static std::once_flag once;
    // curl_global_init must run before any handle is made and is not thread-safe, so call_once
    // runs it once per process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return std::string("the mail client could not start");

    // libcurl writes its detailed message here during curl_easy_perform; an empty first byte means
    // it wrote none.
    char errors[CURL_ERROR_SIZE] = {};
    upload body{message};
    // The envelope sender and recipient are written in angle brackets.
    const std::string sender = "<" + from + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(curl, CURLOPT_URL, address->c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // The certificate is always checked. A user who points OpenSSL at other trusted
    // certificates (SSL_CERT_FILE) gets them here too, as libcurl itself would ignore that.
    const char* trustedFile = std::getenv("SSL_CERT_FILE");
    if (!configuration.certificates.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, configuration.certificates.c_str());
    else if (trustedFile != nullptr && *trustedFile != 0)
        curl_easy_setopt(curl, CURLOPT_CAINFO, trustedFile);
    // Authentication needs both the setting and an authenticator; with the flag on but no
    // authenticator, the send goes ahead without AUTH.
    const bool authenticating = configuration.authenticate && configuration.authenticator != nullptr;
    // A name and password never travel in clear: with them TLS is required (STARTTLS, or TLS from
    // the start on port 465), and a server without it ends the send before AUTH. Without them
    // STARTTLS is used whenever the server offers it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(authenticating ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    std::pair<std::string, std::string> credentials;
    if (authenticating) {
        credentials = configuration.authenticator->getPasswordAuthentication();
        curl_easy_setopt(curl, CURLOPT_USERNAME, credentials.first.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials.second.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Upload mode makes libcurl pull the message through readMessage, and INFILESIZE_LARGE gives
    // it the length in advance.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &body);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    // libcurl uses no signals for its timeouts, which matters when the send runs outside the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, configuration.connectTimeoutSeconds);
    // A server that stops answering ends the send instead of blocking the program for good.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    // The transfer-info callback, and with it `progress`, runs only while NOPROGRESS is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    std::optional<std::string> failure;
    // When authentication is on and the server lacks TLS, the failure gets its own wording,
    // because the password was never sent.
    if (code == CURLE_USE_SSL_FAILED && authenticating) {
        failure = "the server offers no encrypted connection, so the password was not sent";
    } else if (code != CURLE_OK) {
        // The error buffer's detail is preferred over the generic text. The server's reply code is
        // appended only when it is not already in the text: a reply of 550 and a message without
        // "550" gain " (server reply 550)".
        failure = errors[0] != 0 ? std::string(errors) : std::string(curl_easy_strerror(code));
        long reply = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
        if (reply != 0 && failure->find(std::to_string(reply)) == std::string::npos)
            *failure += " (server reply " + std::to_string(reply) + ")";
    }
    // Both resources are freed on every path that reaches curl_easy_perform; the early returns
    // above happen before either exists.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    // The password does not outlive the send in this copy.
    std::fill(credentials.second.begin(), credentials.second.end(), '\0');
    return failure;
}
