#pragma once
// HTTP exchanges with a server that runs on this thread (the page server): one raw request,
// sent byte for byte as written (no client library tidies the path), and the whole answer. The
// client runs on another thread meanwhile, while this one keeps handling events.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include <QCoreApplication>

namespace velumo_test {

inline std::string exchange(const std::string& host, unsigned short port, const std::string& request) {
    auto answer = std::async(std::launch::async, [&] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
        std::string out;
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return std::string("no connection");
        }
        timeval limit{5, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        [[maybe_unused]] const ssize_t sent = ::send(s, request.data(), request.size(), 0);
        char buffer[65536];
        // The server keeps the connection open: the answer ends with its headers (HEAD) or with
        // as many bytes of body as they announce.
        const bool head = request.rfind("HEAD ", 0) == 0;
        const auto complete = [&] {
            const size_t end = out.find("\r\n\r\n");
            if (end == std::string::npos) return false;
            if (head) return true;
            const size_t at = out.find("\r\nContent-Length: ");
            if (at == std::string::npos || at > end) return false;
            return out.size() - (end + 4) >= std::stoull(out.substr(at + 18));
        };
        for (ssize_t n; !complete() && (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
        ::close(s);
        return out;
    });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return answer.get();
}

inline std::string httpGet(unsigned short port, const std::string& target, const std::string& method = "GET") {
    return exchange("127.0.0.1", port,
                    method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\n\r\n");
}

// The status code of an answer (-1 for no HTTP answer).
inline int httpStatus(const std::string& answer) {
    return answer.size() > 12 && answer.compare(0, 5, "HTTP/") == 0 ? std::stoi(answer.substr(9, 3)) : -1;
}

// The body of an answer (everything after its headers).
inline std::string httpBody(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

}  // namespace velumo_test
