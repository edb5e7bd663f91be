#pragma once
// A real SMTP server on 127.0.0.1 for the e-mail tests: tests/shell/mailserver.py (aiosmtpd)
// started on a free port; what it received comes back as Python's own MIME parser read it.

#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/Json.h"

class MailServer {
public:
    // Options: "--user", "NAME:PASSWORD" accepts AUTH with them; "--reject", ADDRESS refuses it;
    // "--tls", FOLDER offers (and requires) STARTTLS with a fresh certificate, FOLDER/cert.pem.
    explicit MailServer(const QStringList& options = {}) {
        process.setProgram("/usr/bin/python3");
        process.setArguments(QStringList{VELUMO_SOURCE_DIR "/tests/shell/mailserver.py"} + options);
        process.start();
        if (!process.waitForStarted(5000)) return;
        // The first line says the port.
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        const QByteArray line = process.readLine().trimmed();
        if (line.startsWith("PORT ")) port = line.mid(5).toInt();
    }
    ~MailServer() { finish(); }
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    // "127.0.0.1:<port>", or empty when the server did not start (aiosmtpd missing).
    std::string address() const { return port > 0 ? "127.0.0.1:" + std::to_string(port) : std::string(); }

    // Stops the server and answers every message it accepted, in order.
    const std::vector<Json>& finish() {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(10000)) process.kill();
            process.waitForFinished(2000);
            for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
                if (line.startsWith('{')) received.push_back(Json::parse(line.toStdString()));
                if (line.startsWith("AUTH ")) authentications.push_back(line.mid(5).trimmed().toStdString());
            }
        }
        return received;
    }

    int port = 0;
    // The mechanism of every AUTH command the server was given, in order (complete after finish).
    std::vector<std::string> authentications;

private:
    QProcess process;
    std::vector<Json> received;
};

// Bytes of a base64 text (the server hands payloads over so).
inline std::string fromBase64(const std::string& text) {
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
