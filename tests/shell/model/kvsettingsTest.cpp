/*
 * Tests the key=value settings text: defaults for a system folder, reading a text over the current
 * values, and writing back eleven CR LF lines in a fixed order. Reading and writing are checked
 * for byte-for-byte round trips, for how odd lines parse, and for keeping the mail password out of
 * the written text.
 */
#include "shell/model/kvsettings.h"

#include <gtest/gtest.h>

namespace {

// The folder given to defaults prefixes both screensaver text paths, and the empty values stand
// for fields that hold none.
const std::string defaultsFile =
    "usedefaultbrowser=true\r\n"
    "browserpath=\r\n"
    "browserkill=true\r\n"
    "showhelpfilesinbrowser=true\r\n"
    "smtpserver=\r\n"
    "smtpusername=\r\n"
    "smtppassword=\r\n"
    "createscreensaver=false\r\n"
    "screensaverextension=scr\r\n"
    "screensaverreadmepath=/sys/screensaverreadme.txt\r\n"
    "screensaveraboutpath=/sys/screensaverabout.txt\r\n";

TEST(kvsettings, defaultsWriteElevenLinesInFileOrder) {
    EXPECT_EQ(kvsettings::defaults("/sys/").write(), defaultsFile);
}

TEST(kvsettings, aWrittenFileReadsBackToTheSameBytes) {
    const std::string file =
        "usedefaultbrowser=false\r\n"
        "browserpath=/usr/bin/firefox\r\n"
        "browserkill=false\r\n"
        "showhelpfilesinbrowser=false\r\n"
        "smtpserver=mail.example.org:587\r\n"
        "smtpusername=ann\xE9\r\n"
        "smtppassword=\r\n"
        "createscreensaver=true\r\n"
        "screensaverextension=exe\r\n"
        "screensaverreadmepath=C:\\saver\\readme.txt\r\n"
        "screensaveraboutpath=\r\n";
    kvsettings s = kvsettings::defaults("/sys/");
    s.read(file);
    EXPECT_FALSE(s.usedefaultbrowser);
    EXPECT_TRUE(s.createscreensaver);
    EXPECT_EQ(s.smtpserver, "mail.example.org:587");
    // An empty value after = reads as no value at all, not as an empty string.
    EXPECT_EQ(s.screensaveraboutpath, std::nullopt);
    EXPECT_EQ(s.write(), file);
    // Defaults for another folder still write the same bytes, because the file sets all eleven
    // keys over them.
    kvsettings again = kvsettings::defaults("/other/");
    again.read(s.write());
    EXPECT_EQ(again.write(), file);
}

TEST(kvsettings, linesReadAsTheFileFormatSays) {
    struct Case {
        const char* name;
        std::string text;
        bool usedefaultbrowser;
        std::optional<std::string> browserpath;
        std::optional<std::string> screensaverextension;
    };
    // Keys match in any case, but only the exact word true sets a boolean. A later line overrides
    // an earlier one. The value ends at the next =, so "/a=b/c" gives "/a". Unknown keys are
    // skipped.
    const Case cases[] = {
        {"key in capitals, value True", "USEDEFAULTBROWSER=True\r\n", false, std::nullopt, "scr"},
        {"exact true, LF line ends", "usedefaultbrowser=false\nbrowserpath=/b\nusedefaultbrowser=true\n", true, "/b",
         "scr"},
        {"nothing after =", "browserpath=\r\nscreensaverextension=\r\n", true, std::nullopt, std::nullopt},
        {"second = cuts the value", "browserpath=/a=b/c\r\n", true, "/a", "scr"},
        {"runs of = vanish", "browserpath==/x\r\n", true, "/x", "scr"},
        {"boolean without value", "usedefaultbrowser\r\n\r\n", false, std::nullopt, "scr"},
        {"unknown keys and blank lines", "\r\n\r\nfoo=bar\rbrowserpath=/c\r\r", true, "/c", "scr"},
        {"CR only line ends", "usedefaultbrowser=false\rbrowserpath=/d\r", false, "/d", "scr"},
        {"no trimming", "browserpath= /e \r\n", true, " /e ", "scr"},
    };
    for (const Case& c : cases) {
        // Fresh defaults each time, so a field a case leaves unset keeps its default: browserpath
        // none, extension scr.
        kvsettings s = kvsettings::defaults("/sys/");
        s.read(c.text);
        EXPECT_EQ(s.usedefaultbrowser, c.usedefaultbrowser) << c.name;
        EXPECT_EQ(s.browserpath, c.browserpath) << c.name;
        EXPECT_EQ(s.screensaverextension, c.screensaverextension) << c.name;
    }
    // A text that reads as none is written empty again; the extension as "scr".
    kvsettings s = kvsettings::defaults("/sys/");
    s.read("browserpath=\r\nscreensaverextension=\r\n");
    EXPECT_EQ(s.write(), defaultsFile);
}

TEST(kvsettings, thePasswordNeverReachesTheFile) {
    kvsettings s = kvsettings::defaults("/sys/");
    s.read("smtppassword=old secret\r\n");
    EXPECT_EQ(s.smtppassword, "old secret");
    // The key is still written, but with an empty value, so the password read stays only in
    // memory.
    EXPECT_EQ(s.write().find("secret"), std::string::npos);
    EXPECT_NE(s.write().find("smtppassword=\r\n"), std::string::npos);
}

}  // namespace
