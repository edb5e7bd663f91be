#pragma once
// A real SMTP server on 127.0.0.1 for the e-mail tests: tests/shell/model/mailserver.py
// (aiosmtpd) started on a free port; what it received comes back as Python's own MIME parser
// read it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/Json.h"

extern char** environ;

class MailServer {
public:
    // Options: "--user", "NAME:PASSWORD" accepts AUTH with them; "--reject", ADDRESS refuses it;
    // "--tls", FOLDER offers (and requires) STARTTLS with a fresh certificate, FOLDER/cert.pem.
    explicit MailServer(const std::vector<std::string>& options = {}) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]), ::close(in[1]);
            return;
        }
        std::vector<std::string> args = {"/usr/bin/python3", VELUMO_SOURCE_DIR "/tests/shell/model/mailserver.py"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
        if (pid <= 0) return;
        // The first line says the port.
        const std::string line = readLine(std::chrono::seconds(10));
        if (line.rfind("PORT ", 0) == 0) port = std::atoi(line.c_str() + 5);
    }
    ~MailServer() {
        finish();
        if (output >= 0) ::close(output);
    }
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    // "127.0.0.1:<port>", or empty when the server did not start (aiosmtpd missing).
    std::string address() const { return port > 0 ? "127.0.0.1:" + std::to_string(port) : std::string(); }

    // Stops the server (closing its input ends it) and answers every message it accepted, in order.
    const std::vector<Json>& finish() {
        if (pid <= 0) return received;
        if (input >= 0) ::close(input), input = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::string line = readLine(deadline - std::chrono::steady_clock::now());
            if (line.empty() && eof) break;
            if (line.empty() && std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                break;
            }
            if (line.rfind('{', 0) == 0) received.push_back(Json::parse(line));
            if (line.rfind("AUTH ", 0) == 0) authentications.push_back(trimmed(line.substr(5)));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return received;
    }

    int port = 0;
    // The mechanism of every AUTH command the server was given, in order (complete after finish).
    std::vector<std::string> authentications;

private:
    static std::string trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\n')) s.pop_back();
        return s;
    }

    // The next line without its end, or "" at the end of the output or when the time is up.
    std::string readLine(std::chrono::steady_clock::duration timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto end = pending.find('\n');
            if (end != std::string::npos) {
                std::string line = trimmed(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (line.empty()) continue;
                return line;
            }
            if (eof) return std::exchange(pending, std::string());
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{output, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n > 0)
                pending.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                eof = true;
        }
    }

    pid_t pid = -1;
    int input = -1, output = -1;
    std::string pending;
    bool eof = false;
    std::vector<Json> received;
};

// Bytes of a base64 text (the server hands payloads over so).
inline std::string fromBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const auto at = alphabet.find(c);
        if (at == std::string::npos) continue;  // padding and line ends
        bits = (bits << 6) | static_cast<unsigned>(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}
