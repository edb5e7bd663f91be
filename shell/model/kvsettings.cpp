/*
 * Maps each settings key to a member of kvsettings through a table of pointers to members, so read
 * and write share one key list and the file order is the table order. Each entry points at either
 * a boolean or an optional text and leaves the other pointer null; both functions test flag first
 * to decide which kind they hold.
 */
#include "shell/model/kvsettings.h"

#include "flash/util/CaseFolding.h"
#include "generator/kvutil.h"

namespace {

struct field {
    const char* key;
    bool kvsettings::*flag;
    std::optional<std::string> kvsettings::*text;
};

// File order.
constexpr field fields[] = {
    {"usedefaultbrowser", &kvsettings::usedefaultbrowser, nullptr},
    {"browserpath", nullptr, &kvsettings::browserpath},
    {"browserkill", &kvsettings::browserkill, nullptr},
    {"showhelpfilesinbrowser", &kvsettings::showhelpfilesinbrowser, nullptr},
    {"smtpserver", nullptr, &kvsettings::smtpserver},
    {"smtpusername", nullptr, &kvsettings::smtpusername},
    {"smtppassword", nullptr, &kvsettings::smtppassword},
    {"createscreensaver", &kvsettings::createscreensaver, nullptr},
    {"screensaverextension", nullptr, &kvsettings::screensaverextension},
    {"screensaverreadmepath", nullptr, &kvsettings::screensaverreadmepath},
    {"screensaveraboutpath", nullptr, &kvsettings::screensaveraboutpath},
};

}  // namespace

kvsettings kvsettings::defaults(const std::string& systemfolder) {
    kvsettings s;
    s.screensaverreadmepath = systemfolder + "screensaverreadme.txt";
    s.screensaveraboutpath = systemfolder + "screensaverabout.txt";
    return s;
}

void kvsettings::read(std::string_view text) {
    // Tokenizing at CR and LF together drops blank lines, so CR LF, LF alone and CR alone all
    // separate lines.
    for (const std::string& line : kvutil::tokenize(text, "\r\n")) {
        const std::vector<std::string> pieces = kvutil::tokenize(line, "=");
        if (pieces.empty()) continue;
        std::optional<std::string> value;
        // Only the piece after the first "=" is used: "smtpserver=a=b" reads "a", and
        // "smtpserver=" has a single piece, so it reads none.
        if (pieces.size() > 1) value = pieces[1];
        for (const field& f : fields) {
            if (!flash::equalsIgnoreLatin1Case(pieces[0], f.key)) continue;
            if (f.flag != nullptr)
                this->*f.flag = value == "true";
            else
                this->*f.text = value;
        }
    }
}

std::string kvsettings::write() const {
    std::string out;
    for (const field& f : fields) {
        out += f.key;
        out += '=';
        if (f.flag != nullptr)
            out += this->*f.flag ? "true" : "false";
        else if (f.text != &kvsettings::smtppassword)
            out += (this->*f.text)
                       .value_or(f.text == &kvsettings::screensaverextension ? defaultscreensaverextension : "");
        out += "\r\n";
    }
    return out;
}
