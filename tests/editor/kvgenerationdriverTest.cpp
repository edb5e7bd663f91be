#include "editor/kvgenerationdriver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "qtconvert/Latin1.h"

namespace {

// The answer as a server would send it: status, message, the checksum of the generated name (or
// "0" glued to the log on failure), then the log.
TEST(kvlocalgenerationdriver, answersLikeAServer) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string work = latin1(folder.path()) + "/";
    kvlocalgenerationdriver driver;
    const kvgenerationcontext context{work, work, work, "FLASH", nullptr};

    // A type that generates nothing still gets its page, without embedding tags.
    const auto ok = driver.postCtrlDB(
        context, "", {{"data", "<APPLETINFO>\r\napplettype=OTHER\r\nappletfilename=ab\r\n</APPLETINFO>\r\n"}});
    const int checksum = ('a' * 'a' + 'a') + ('b' * 'b' + 'b');
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->rfind("0\r\nApplet was generated correctly...\r\n" + std::to_string(checksum) +
                            "\r\n--Generator Log--\r\nlog : Parsing line : <APPLETINFO>\r\n",
                        0),
              0u)
        << *ok;
    EXPECT_TRUE(ok->ends_with("log : Parsing template file...\r\n")) << *ok;
    EXPECT_TRUE(QFile::exists(folder.filePath("ab.html")));

    const auto failed = driver.postCtrlDB(context, "", {{"data", "<APPLETINFO>\r\n</APPLETINFO>\r\n"}});
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed,
              "-1\r\nError when generating...\r\n0--Generator Log--\r\nlog : Parsing line : <APPLETINFO>\r\n"
              "log : Parsing line : </APPLETINFO>\r\nlog : Exception : The effect data names no applet type");
}

}  // namespace
