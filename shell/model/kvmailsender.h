#pragma once
// Sends one composed message to one recipient over SMTP (libcurl), waiting for the server's
// answers: STARTTLS whenever the server offers it (with the certificate checked), and the
// user's name and password only when authentication is on, and then only over TLS.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Gives the name and password for one send.
class kvmailauthenticator {
public:
    virtual ~kvmailauthenticator() = default;
    virtual std::pair<std::string, std::string> getPasswordAuthentication() const = 0;
};

struct kvmailconfiguration {
    // The SMTP server as the user set it: a host name or address, optionally ":" and a port
    // (465 means SMTP over TLS from the start).
    std::string host;
    std::string user;
    bool authenticate = false;
    const kvmailauthenticator* authenticator = nullptr;  // used only when authenticate is on
    // Certificates to trust in place of the system's (tests); empty keeps the system's, or the
    // file that SSL_CERT_FILE names.
    std::string certificates;
    long connectTimeoutSeconds = 30;
};

class kvmailsender {
public:
    // The address to give libcurl for a server setting, or none when the setting is not a plain
    // host (a scheme, a path, user information, blanks or control characters are refused).
    static std::optional<std::string> serverAddress(std::string_view host);

    // Sends the message from `from` to `to` (plain addresses). Nothing on success, else the
    // failure as text: a refused server setting, a connection or TLS failure (also a server
    // that offers no TLS when authentication is on), or the server's refusal of the sender,
    // the recipient or the message.
    // `progress` runs now and then while the transfer waits, so a window can repaint.
    static std::optional<std::string> send(const kvmailconfiguration& configuration, const std::string& from,
                                           const std::string& to, std::string_view message,
                                           const std::function<void()>& progress = {});
};
