/*
 * Runs the tests' movie player as a child `node` process and talks to it one JSON line at a time:
 * `start` spawns the driver with its stdin on a socket, its stdout on a pipe and its stderr in a
 * temporary file, then waits for its "ready" line. `play` and `openPage` turn steps into a JSON
 * command and pick a timeout, `run` starts the driver on first use and sends through `request`,
 * and screenshots come back as base64 PNG and are decoded into `Image`. `stop` ends the driver and
 * its process group, and any failed exchange calls it, so the next command starts a fresh driver.
 * `Image` holds decoded RGBA pixels for comparisons and can save itself through libpng.
 */
#include "BuildDir.h"
#include "MoviePlayer.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Json.h"

extern char** environ;

namespace {

// The three allowances add up in `play` and `openPage`: for steps {wait(200), shot()} the limit is
// 120000 + 2*200 + 2*12000 = 144400 ms.
constexpr int kStartTimeoutMs = 120000;   // node, the browser and the server
constexpr int kLoadAllowanceMs = 120000;  // page, player and movie start (the driver gives up first)
constexpr int kStepAllowanceMs = 12000;   // each step beyond its own wait

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64: each 3 input bytes become 4 characters, and a short last group is padded with
// '=', so 5 bytes give 8 characters ending in one '=', matching the reserve of (5 + 2) / 3 * 4.
std::string base64(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
    }
    return out;
}

// Decodes by collecting 6 bits per character and emitting a byte whenever 8 or more are held; the
// leftover high bits in `v` are dropped by the uint8_t cast. Decoding stops at the first '=', and
// any other character outside the alphabet throws.
std::vector<uint8_t> unbase64(const std::string& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        // A NUL is rejected explicitly because strchr would match the string's terminator and
        // yield index 64.
        const char* p = c ? std::strchr(kBase64, c) : nullptr;
        if (p == nullptr) {
            if (c == '=') break;
            throw std::runtime_error("bad base64 in the player's answer");
        }
        v = (v << 6) | static_cast<uint32_t>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(v >> bits));
        }
    }
    return out;
}

// A JSON string; bytes above 127 are ISO-8859-1 characters.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Returns the steps as a JSON array and sets `waitMs` to twice the movie time they ask for;
// negative times count as 0. Wait(2500) plus traces(3, 1000) give waitMs 7000.
std::string stepsJson(const std::vector<PlayStep>& steps, int& waitMs) {
    std::string out = "[";
    waitMs = 0;
    for (const PlayStep& s : steps) {
        // `out` is just "[" until the first element is added, so this puts a comma before every
        // element but the first.
        if (out.size() > 1) out += ',';
        const std::string xy = "[" + std::to_string(s.x) + "," + std::to_string(s.y) + "]";
        switch (s.kind) {
            case PlayStep::Kind::Wait:
                out += "{\"wait\":" + std::to_string(s.ms) + "}";
                // Movie time: on a busy machine its frames may take longer than the wait.
                waitMs += 2 * std::max(s.ms, 0);
                break;
            case PlayStep::Kind::Shot: out += "{\"shot\":true}"; break;
            case PlayStep::Kind::MouseMove: out += "{\"move\":" + xy + "}"; break;
            case PlayStep::Kind::MouseDown: out += "{\"down\":true}"; break;
            case PlayStep::Kind::MouseUp: out += "{\"up\":true}"; break;
            case PlayStep::Kind::Click: out += "{\"click\":" + xy + "}"; break;
            case PlayStep::Kind::Key: out += "{\"key\":" + quote(s.key) + "}"; break;
            case PlayStep::Kind::Traces:
                waitMs += 2 * std::max(s.ms, 0);
                out += "{\"traces\":[" + std::to_string(s.count) + "," + std::to_string(s.ms) + "]}";
                break;
        }
    }
    return out + "]";
}

// Returns at most the last `limit` characters, prefixed with "..." when cut; a missing file reads
// as empty.
std::string readText(const std::string& path, std::size_t limit = 4000) {
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.size() > limit) s = "..." + s.substr(s.size() - limit);
    return s;
}

std::vector<std::string> strings(const Json& array) {
    std::vector<std::string> out;
    for (const Json& j : array.items()) out.push_back(j.str());
    return out;
}

}  // namespace

// --- Image

uint32_t Image::pixel(int x, int y) const {
    // Coordinates outside the image give 0. Alpha is ignored, and the offset is computed in size_t
    // so large images do not overflow int.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// The largest of the three channel differences: pixel 0xFA0000 against 0xFF0000 gives 5.
int Image::distance(int x, int y, uint32_t rgb) const {
    uint32_t p = pixel(x, y);
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)));
    return d;
}

// With a size mismatch every pixel of this image counts. Otherwise each pixel counts once, as soon
// as one of its colour channels differs by more than `tolerance`; alpha is not compared.
long long Image::countDifferent(const Image& other, int tolerance) const {
    if (other.width != width || other.height != height) return static_cast<long long>(width) * height;
    long long n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(rgba[i + c] - other.rgba[i + c]) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

void Image::savePng(const std::string& path) const {
    // An image that came from a screenshot writes its original PNG bytes unchanged; only an image
    // built from pixels is encoded here.
    if (!png.empty()) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
        return;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // Row stride 0 tells libpng the rows are packed, which matches the `rgba` layout.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + image.message);
}

Image Image::decodePng(std::span<const uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("screenshot is not a PNG: ") + image.message);
    // The format is set after reading the header, so libpng converts any source format to 8-bit
    // RGBA, sized by PNG_IMAGE_SIZE.
    image.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error(std::string("screenshot cannot be decoded: ") + image.message);
    }
    out.png.assign(bytes.begin(), bytes.end());
    return out;
}

std::string PlayResult::describe() const {
    std::ostringstream s;
    s << "player " << width << "x" << height << ", " << shots.size() << " screenshot(s)\n";
    for (const auto& t : trace) s << "  trace: " << t << "\n";
    for (const auto& e : errors) s << "  error: " << e << "\n";
    for (const auto& w : warnings) s << "  warning: " << w << "\n";
    for (const auto& o : opened) s << "  opened: " << o.url << " in " << o.target << "\n";
    return s.str();
}

// --- MoviePlayer

MoviePlayer& MoviePlayer::instance() {
    // Built on first call and destroyed at program exit, when the destructor's `stop` ends the
    // driver and its browser.
    static MoviePlayer player;
    return player;
}

MoviePlayer::~MoviePlayer() { stop(); }

void MoviePlayer::start() {
    const std::filesystem::path js = std::filesystem::path(VELUMO_CHECKER_DIR);
    const std::string playerDir = std::string(VELUMO_BUILD_DIR) + "/system/player";
    if (!std::filesystem::exists(js / "node_modules" / "playwright-core"))
        throw std::runtime_error("playwright-core is not installed in " + js.string() + ": run tools/install-deps.sh");
    if (!std::filesystem::exists(std::filesystem::path(playerDir) / "ruffle.js"))
        throw std::runtime_error("the movie player is missing from " + playerDir + ": build the target system_player");

    // A socket for the driver's stdin, so a write to a driver that died fails instead of
    // raising SIGPIPE in the test program.
    int in[2], out[2];
    // Both ends are close-on-exec so later children do not inherit them; the dup2 actions give the
    // driver its own copies as fds 0 and 1.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) throw std::runtime_error("socketpair failed");
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        throw std::runtime_error("pipe failed");
    }
    // mkstemp creates the file, which is closed here and reopened by the child with O_TRUNC as its
    // stderr; if it cannot be created, stderr goes to /dev/null.
    char errTemplate[] = "/tmp/movieplayer-XXXXXX";
    int errFd = mkstemp(errTemplate);
    errFile_ = errFd >= 0 ? errTemplate : "/dev/null";
    if (errFd >= 0) close(errFd);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[1], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_TRUNC, 0600);
    // Its own process group, so a driver that stops answering goes with its browser.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group id 0 makes the driver the leader of a new group whose id is its pid, which `stop`
    // targets with kill(-pid_).
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    const std::string script = (js / "player.js").string();
    std::vector<char*> argv = {const_cast<char*>("node"), const_cast<char*>(script.c_str()),
                               const_cast<char*>(playerDir.c_str())};
    if (userAutoplayRule_) argv.push_back(const_cast<char*>("--user-autoplay-rule"));
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, "node", &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent's copies of the child's ends must be closed, or a read on `fromChild_` would
    // never see end of file after the driver exits.
    close(in[1]);
    close(out[1]);
    toChild_ = in[0];
    fromChild_ = out[0];
    // `pid_` is reset first so `stop` only closes descriptors and removes the temp file, with no
    // process to wait for.
    if (rc != 0) {
        pid_ = -1;
        stop();
        throw std::runtime_error(std::string("cannot run node: ") + std::strerror(rc));
    }
    // Anything left from an earlier driver is dropped; an empty line sends nothing and only reads
    // the driver's first answer.
    pending_.clear();
    std::string first = request("", kStartTimeoutMs);
    Json j = Json::parse(first);
    if (!j["ready"].boolean()) {
        std::string why = j["error"].str();
        stop();
        throw std::runtime_error("the movie player did not start: " + why);
    }
}

// Can be called repeatedly: each descriptor and the pid are set to -1 once released.
void MoviePlayer::stop() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    if (pid_ > 0) {
        // The driver closes its browser and exits when its input ends; a stuck one is killed.
        int status = 0;
        bool gone = false;
        // Polls for up to 100 * 50 ms = 5 s for the driver to exit by itself after its stdin
        // closes.
        for (int i = 0; i < 100 && !gone; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                gone = true;
            else
                usleep(50000);
        }
        // Sent even after a clean exit, since browser processes in the group can outlive the
        // driver; a driver not yet reaped is then waited for.
        kill(-pid_, SIGKILL);
        if (!gone) waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (fromChild_ >= 0) close(fromChild_);
    fromChild_ = -1;
    if (!errFile_.empty() && errFile_ != "/dev/null") std::filesystem::remove(errFile_);
    errFile_.clear();
}

// Sends one line (none when empty) and returns the next answer line, within timeoutMs.
std::string MoviePlayer::request(const std::string& line, int timeoutMs) {
    // Reads stderr before `stop` deletes its file, then always throws; the string return type only
    // lets `return fail(...)` compile.
    auto fail = [&](const std::string& why) -> std::string {
        std::string err = readText(errFile_);
        stop();
        throw std::runtime_error("movie player: " + why + (err.empty() ? "" : "\n--- its error output:\n" + err));
    };
    if (!line.empty()) {
        std::string data = line + "\n";
        std::size_t sent = 0;
        while (sent < data.size()) {
            // MSG_NOSIGNAL on the socket turns a dead reader into an error here instead of
            // SIGPIPE.
            ssize_t n = send(toChild_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail("the driver is gone");
            sent += static_cast<std::size_t>(n);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A complete line already buffered is answered first; bytes after it stay in `pending_`
        // for the next request.
        std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string answer = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return answer;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return fail("no answer within " + std::to_string(timeoutMs) + " ms");
        pollfd p{fromChild_, POLLIN, 0};
        // Waits in slices of at most one second, so the deadline is checked again after each
        // timeout or interruption.
        int r = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (r < 0 && errno != EINTR) return fail("poll failed");
        if (r <= 0) continue;
        char buf[65536];
        ssize_t n = read(fromChild_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("the driver ended");
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

PlayResult MoviePlayer::run(const std::string& line, int timeoutMs) {
    // After a failure `stop` has reset `pid_`, so the next run starts a new driver.
    if (pid_ <= 0) start();
    Json j = Json::parse(request(line, timeoutMs));
    // A reply without "ok" true becomes an exception listing its "error" and each entry of
    // "errors".
    if (!j["ok"].boolean()) {
        std::string msg = "movie player: " + j["error"].str();
        for (const Json& e : j["errors"].items()) msg += "\n  " + e.str();
        throw std::runtime_error(msg);
    }
    PlayResult r;
    // Each shot arrives as base64 PNG text and is decoded in order.
    for (const Json& s : j["shots"].items()) r.shots.push_back(Image::decodePng(unbase64(s.str())));
    r.trace = strings(j["trace"]);
    r.errors = strings(j["errors"]);
    r.warnings = strings(j["warnings"]);
    for (const Json& o : j["opened"].items()) r.opened.push_back({o["url"].str(), o["target"].str()});
    r.width = static_cast<int>(j["width"].integer());
    r.height = static_cast<int>(j["height"].integer());
    r.title = j["title"].str();
    r.text = j["text"].str();
    return r;
}

PlayResult MoviePlayer::play(std::span<const uint8_t> swf, const std::vector<PlayStep>& steps, int width, int height,
                             const std::string& clock) {
    int waitMs = 0;
    std::string s = stepsJson(steps, waitMs);
    // The base64 text goes between quotes unescaped because its alphabet holds no character JSON
    // needs escaped.
    std::string line = "{\"cmd\":\"play\",\"width\":" + std::to_string(width) +
                       ",\"height\":" + std::to_string(height) + ",\"clock\":" + quote(clock) + ",\"steps\":" + s +
                       ",\"swf\":\"" + base64(swf) + "\"}";
    return run(line, kLoadAllowanceMs + waitMs + kStepAllowanceMs * static_cast<int>(steps.size()));
}

// Same as `play` without a movie or clock: the driver loads `url`, and the timeout is computed the
// same way.
PlayResult MoviePlayer::openPage(const std::string& url, const std::vector<PlayStep>& steps, int width, int height) {
    int waitMs = 0;
    std::string s = stepsJson(steps, waitMs);
    std::string line = "{\"cmd\":\"open\",\"url\":" + quote(url) + ",\"width\":" + std::to_string(width) +
                       ",\"height\":" + std::to_string(height) + ",\"steps\":" + s + "}";
    return run(line, kLoadAllowanceMs + waitMs + kStepAllowanceMs * static_cast<int>(steps.size()));
}
