/*
 * Tests the properties-file reader and the PropertyManager built on it. The parser cases fill a
 * fresh Table from a string. The other tests set up an install directory whose properties file
 * holds the given text, call init() so the library loads it, and then read typed values, cache
 * settings and flags. Values set at run time are checked for how long they last: until the next
 * init, or until a ScopedFlag goes out of scope. The last test checks SystemProperties' own scoped
 * override.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/InstallDir.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/SystemProperties.h"

using flash::PropertyManager;
using velumo_test::InstallDir;

namespace {

TEST(PropertiesFile, ParsesLikeJavaPropertiesFiles) {
    struct Case {
        const char* text;
        const char* key;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases = {
        {"a=1", "a", "1"},
        {"a = 1", "a", "1"},
        {"a:1", "a", "1"},
        {"a 1", "a", "1"},
        {"a \t= \f 1 ", "a", "1 "},
        {"   a=1", "a", "1"},
        {"a==b", "a", "=b"},
        {"a", "a", ""},
        {"a=", "a", ""},
        {"# a=1", "a", std::nullopt},
        {"  ! a=1", "a", std::nullopt},
        {"a=1\\\n   2", "a", "12"},
        {"a=1\\\\\nb=2", "a", "1\\"},
        {"a=1\\\\\nb=2", "b", "2"},
        {"a=x\\\r\n  y\rb=2", "a", "xy"},
        {"a=x\\\r\n  y\rb=2", "b", "2"},
        {"a\\=b=c", "a=b", "c"},
        {"a\\ b c", "a b", "c"},
        {"a=\\t\\n\\r\\f\\q\\\\", "a", "\t\n\r\fq\\"},
        {"a=\\u0041\\u00e9", "a", "A\xe9"},
        {"a=1\na=2", "a", "2"},
        {"# c \\\na=1", "a", "1"},
        {"a=\xe9t\xe9", "a", "\xe9t\xe9"},
    };
    for (const auto& c : cases) {
        PropertyManager::Table table;
        PropertyManager::parse(c.text, table);
        auto it = table.find(c.key);
        // An absent key is nullopt, which differs from a key present with an empty value, as the
        // "a" and "a=" rows require.
        std::optional<std::string> got = it == table.end() ? std::nullopt : std::optional(it->second);
        EXPECT_EQ(got, c.value) << c.text;
    }
}

TEST(PropertiesFile, MalformedUnicodeEscapeKeepsEarlierLines) {
    PropertyManager::Table table;
    EXPECT_THROW(PropertyManager::parse("a=1\nb=\\u12x4\nc=3", table), std::invalid_argument);
    EXPECT_EQ(table.count("a"), 1u);
    EXPECT_EQ(table.count("c"), 0u);
}

TEST(PropertyManager, TypedValuesAndCacheSettings) {
    InstallDir dir(std::string(InstallDir::kMessages),
                   "com.qe.flash.verbose = 2\n"
                   "bad.int=two\n"
                   "com.qe.flash.fontCacheDefaultExpire=1.5\n"
                   "com.qe.flash.fontCacheMaxSize=100\n"
                   "com.qe.flash.fontCacheRecycle=yes\n"
                   "com.qe.flash.mediaCacheForce=on\n"
                   "com.qe.flash.mediaCacheCheckModifiedSince=TRUE\n"
                   "com.qe.flash.requestCacheMaxSize=x\n"
                   "com.qe.flash.varCaseSensitive=off\n"
                   "com.qe.flash.textBoundsMMStyle=Yes\n");
    dir.init();
    EXPECT_EQ(PropertyManager::getIntProperty("com.qe.flash.verbose", 0), 2);
    // A number that cannot be parsed falls back to the default, as does a key that is absent.
    EXPECT_EQ(PropertyManager::getIntProperty("bad.int", 0), 0);
    EXPECT_EQ(PropertyManager::getProperty("missing"), std::nullopt);
    EXPECT_EQ(PropertyManager::getProperty("missing", "d"), "d");
    EXPECT_EQ(PropertyManager::getDoubleProperty("com.qe.flash.fontCacheDefaultExpire", 0), 1.5);

    const auto& font = PropertyManager::getFontCacheSettings();
    // The settings objects read the file's values. An expire of 1.5 becomes 1500, scaled by 1000,
    // and "yes", "on" and "TRUE" all read as true.
    EXPECT_EQ(font.getDefaultExpire(), 1500);
    EXPECT_EQ(font.getMaxSize(), 100);
    EXPECT_TRUE(font.isRecycle());
    EXPECT_FALSE(font.isForce());
    const auto& media = PropertyManager::getMediaCacheSettings();
    EXPECT_TRUE(media.isForce());
    EXPECT_TRUE(media.isCheckModifiedSince());
    EXPECT_FALSE(media.isRecycle());  // the file's default, not the fresh object's
    // A non-numeric size such as "x" reads as 0, and an expire the file never sets is 0 too.
    EXPECT_EQ(PropertyManager::getRequestCacheSettings().getMaxSize(), 0);
    EXPECT_EQ(PropertyManager::getXMLCacheSettings().getDefaultExpire(), 0);

    EXPECT_FALSE(PropertyManager::varCaseSensitive());  // "off" reads false although the default is true
    EXPECT_TRUE(PropertyManager::textMMStyle());
    EXPECT_FALSE(PropertyManager::symCaseSensitive());
    EXPECT_TRUE(PropertyManager::showErrorsInline());
}

TEST(PropertyManager, MissingFileGivesDefaultsAndSaysSo) {
    InstallDir dir(std::string(InstallDir::kMessages), std::nullopt);
    // This is set before init to show that init discards it: symCaseSensitive reads false
    // afterwards.
    PropertyManager::setProperty("com.qe.flash.symCaseSensitive", true);
    testing::internal::CaptureStderr();
    dir.init();
    std::string err = testing::internal::GetCapturedStderr();
    // With std::nullopt there is no properties file, so init reports this on stderr and every
    // value below is a built-in default.
    EXPECT_NE(err.find("Cannot load properties file"), std::string::npos) << err;
    EXPECT_TRUE(PropertyManager::varCaseSensitive());
    EXPECT_FALSE(PropertyManager::symCaseSensitive());
    EXPECT_TRUE(PropertyManager::showErrorsInline());
    EXPECT_FALSE(PropertyManager::textMMStyle());
    EXPECT_EQ(PropertyManager::getFontCacheSettings().getMaxSize(), 0);
    EXPECT_FALSE(PropertyManager::getFontCacheSettings().isRecycle());
}

TEST(PropertyManager, SetFlagLastsUntilNextInit) {
    InstallDir dir(std::string(InstallDir::kMessages), "com.qe.flash.showErrorsInline=false\n");
    dir.init();
    PropertyManager::setProperty("com.qe.flash.textBoundsMMStyle", true);
    PropertyManager::setProperty("com.qe.flash.showErrorsInline", true);
    EXPECT_TRUE(PropertyManager::textMMStyle());
    // A bool that is set is stored and read back as the text "true".
    EXPECT_EQ(PropertyManager::getProperty("com.qe.flash.textBoundsMMStyle"), "true");
    // Re-initialising reloads the file and drops every value set since, so textMMStyle goes back
    // to false and showErrorsInline to the file's false.
    flash::Util::init(dir.path().string());
    EXPECT_FALSE(PropertyManager::textMMStyle());
    EXPECT_FALSE(PropertyManager::showErrorsInline());
}

TEST(PropertyManager, ScopedFlagRestoresOnEveryExit) {
    InstallDir dir(std::string(InstallDir::kMessages), "com.qe.flash.symCaseSensitive=true\n");
    dir.init();
    try {
        PropertyManager::ScopedFlag mm("com.qe.flash.textBoundsMMStyle", true);
        PropertyManager::ScopedFlag sym("com.qe.flash.symCaseSensitive", false);
        EXPECT_TRUE(PropertyManager::textMMStyle());
        EXPECT_FALSE(PropertyManager::symCaseSensitive());
        // The throw unwinds both ScopedFlags, which must put back the prior state. A key that was
        // unset becomes unset again (nullopt, not "false"), and a key from the file gets its file
        // value back.
        throw std::runtime_error("layout failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(PropertyManager::textMMStyle());
    EXPECT_EQ(PropertyManager::getProperty("com.qe.flash.textBoundsMMStyle"), std::nullopt);
    EXPECT_TRUE(PropertyManager::symCaseSensitive());
    EXPECT_EQ(PropertyManager::getProperty("com.qe.flash.symCaseSensitive"), "true");
}

TEST(PropertyManager, ShippedFileHoldsTheDefaults) {
    // Reads the properties file kept in the source tree. Binary mode hands the parser the line
    // endings exactly as stored.
    std::ifstream in(std::string(VELUMO_SOURCE_DIR) + "/system/qe.properties", std::ios::binary);
    std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shipped.empty());
    InstallDir dir(std::string(InstallDir::kMessages), shipped);
    testing::internal::CaptureStderr();
    dir.init();
    // An empty stderr means the file loaded without any warning.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PropertyManager::getIntProperty("com.qe.flash.verbose", -1), 0);
    EXPECT_EQ(PropertyManager::getProperty("com.qe.flash.messageFile"), "bin/messages.txt");
    EXPECT_EQ(PropertyManager::getProperty("com.qe.flash.logFile"), "logs/generator.log");
    EXPECT_EQ(PropertyManager::getProperty("com.qe.flash.defaultSymbolFile"), "bin/DefaultSymbolFile.swt");
    EXPECT_TRUE(PropertyManager::varCaseSensitive());
    EXPECT_FALSE(PropertyManager::symCaseSensitive());
    EXPECT_TRUE(PropertyManager::showErrorsInline());
    EXPECT_FALSE(PropertyManager::textMMStyle());
    // Each of the four caches must have all five settings spelled out in the file, 20 keys in all.
    for (const char* prefix : {"request", "font", "media", "xml"}) {
        const std::string p = std::string("com.qe.flash.") + prefix;
        for (const char* suffix :
             {"CacheMaxSize", "CacheDefaultExpire", "CacheForce", "CacheRecycle", "CacheCheckModifiedSince"}) {
            EXPECT_TRUE(PropertyManager::getProperty(p + suffix).has_value()) << p + suffix;
        }
    }
}

TEST(SystemProperties, ScopedValueIsRestored) {
    // Resetting before and after the test keeps these keys from leaking into other tests.
    InstallDir::resetLibrary();
    flash::SystemProperties::set("k", "old");
    {
        flash::SystemProperties::Scoped a("k", "new");
        flash::SystemProperties::Scoped b("absent", "x");
        EXPECT_EQ(flash::SystemProperties::get("k"), "new");
        EXPECT_EQ(flash::SystemProperties::get("absent"), "x");
    }
    EXPECT_EQ(flash::SystemProperties::get("k"), "old");
    // A Scoped value for a key that was absent makes the key absent again when the scope exits.
    EXPECT_EQ(flash::SystemProperties::get("absent"), std::nullopt);
    InstallDir::resetLibrary();
}

}  // namespace
