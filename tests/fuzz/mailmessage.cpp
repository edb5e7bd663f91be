// A movie that is e-mailed is a file from anywhere, and settings.dat may have been edited by
// hand: any bytes must give a well-formed message (lines within 998 characters, CR LF only,
// parts that decode back to exactly what went in) and settings that read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "generator/kveffectdata.h"
#include "shell/model/kvmail.h"
#include "shell/model/kvsettings.h"

namespace {

// Ends the run through abort, which the fuzzer reports as a crash, whenever a stated property
// fails.
void check(bool ok) {
    if (!ok) std::abort();
}

// Accepts only uppercase hex after "=", so an encoder emitting "=3d" fails the check; "=3D"
// decodes to 3*16+13 = 61, the "=" character.
std::string decodeQuotedPrintable(const std::string& text) {
    const auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;  // soft line break
        } else {
            // A trailing "=" or "=A" with fewer than two characters after it aborts here instead
            // of reading past the end.
            check(i + 2 < text.size());
            for (char c : {text[i + 1], text[i + 2]}) check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        }
    }
    return out;
}

// Skips every non-alphabet character, so "=" padding and CR LF breaks are ignored; e.g. "QQ=="
// gives Q=16, then 16<<6|16 = 1040 with 12 bits, and 1040>>4 = 65 yields "A".
std::string decodeBase64(const std::string& text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        // Bits above the pending count are shifted out of the 32-bit word, which is harmless
        // because only the low count+8 bits are ever read.
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The length of a line excludes its CR LF, and the text after the last break is checked too.
void checkLines(const std::string& text, std::size_t limit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') check(i + 1 < text.size() && text[i + 1] == '\n');
        if (text[i] == '\n') {
            check(i > 0 && text[i - 1] == '\r');
            check(i - 1 - start <= limit);
            start = i + 1;
        }
    }
    check(text.size() - start <= limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A read error is swallowed so the page is still built from whatever values hold.
    kveffectdata values;
    try {
        values.setBuffer(bytes);
    } catch (const kveffectdataerror&) {
    }
    const std::string page =
        kvmail::moviePage(kvmail::layoutComment(bytes, kvmail::placement::upper), kvmail::movieValues(values));

    const std::string qp = kvmail::quotedPrintable(page);
    // 76 is the MIME limit for encoded lines.
    checkLines(qp, 76);
    check(decodeQuotedPrintable(qp) == page);
    const std::string b64 = kvmail::base64(bytes);
    checkLines(b64, 76);
    check(decodeBase64(b64) == bytes);

    kvmail::message m;
    m.from = "a@example.org";
    m.to = "b@example.org";
    m.subject = "Flash e-mail from a@example.org";
    m.messageid = "1@example.org";
    m.filename = bytes.substr(0, 64);
    m.movie = bytes;
    m.page = page;
    // 998 is the message line limit, excluding CR LF.
    checkLines(kvmail::compose(m), 998);
    for (const std::string& token : kvmail::recipientTokens(bytes)) (void)kvmail::parseAddress(token);

    // Reading the written text into different defaults and getting it back unchanged shows the
    // output depends only on what it states.
    kvsettings settings = kvsettings::defaults("/sys/");
    settings.read(bytes);
    const std::string written = settings.write();
    kvsettings again = kvsettings::defaults("/other/");
    again.read(written);
    check(again.write() == written);
    return 0;
}
