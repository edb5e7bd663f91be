/*
 * Tests the generic, font, media and command caches against a clock the fixture controls. FakeUrl
 * stands in as a data source: its query string supplies the parameters, and the test sets its
 * modification time and reads how often it was refreshed. The media and font caches and the
 * property manager are process-wide, so the fixture resets them both before and after each test.
 * The item helper builds entries of a chosen size and time around a dummy payload.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "flash/cache/CacheClock.h"
#include "flash/cache/CommandCache.h"
#include "flash/cache/FontCache.h"
#include "flash/cache/MediaCache.h"
#include "flash/url/QEUrl.h"
#include "flash/util/PropertyManager.h"

using namespace flash;

namespace {

// A data source whose parameters and modification time the test sets.
class FakeUrl : public QEUrl {
public:
    explicit FakeUrl(std::string name) : name(std::move(name)) {}
    std::string getName() override { return name; }
    std::unique_ptr<std::istream> getInputStream() override { return std::make_unique<std::istringstream>(""); }
    // Parameters come only from the query part of the name; a name that yields no parsed query has
    // no parameters at all.
    std::optional<std::string> getParameter(std::string_view n) override {
        auto parms = parseQuery(name);
        if (!parms) return std::nullopt;
        auto it = parms->find(n);
        return it == parms->end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // Tests change modified to make the source look changed since it was cached.
    std::int64_t lastModified() override { return modified; }
    // Counting refreshes shows whether a cache asked the source again.
    void refresh() override { ++refreshes; }

    std::string name;
    std::int64_t modified = 1000;
    int refreshes = 0;
};

class CacheTest : public ::testing::Test {
protected:
    // The clock reads now through this, so a test moves time just by adding to now; now is
    // declared before clock, so it is set before the lambda can run.
    CacheTest() : clock([this] { return now; }) {
        PropertyManager::resetForTests();
        MediaCache::instance().clearForTests();
        FontCache::instance().clearForTests();
    }
    ~CacheTest() override {
        MediaCache::instance().clearForTests();
        FontCache::instance().clearForTests();
        PropertyManager::resetForTests();
    }

    // The default expiry of the largest int64 means the item never goes stale.
    std::shared_ptr<CacheItem> item(const std::string& key, std::int32_t size, std::int64_t cachedAt,
                                    std::int64_t expireAfter = std::numeric_limits<std::int64_t>::max()) {
        return std::make_shared<CacheItem>(key, std::make_shared<int>(0), size, cachedAt, expireAfter);
    }

    std::int64_t now = 1'000'000;
    CacheClock::Scoped clock;
    CacheSettings settings;
};

TEST_F(CacheTest, DefaultBudgetKeepsOnlyItemsOfNoSize) {
    // As the properties leave them: no budget, no recycling.
    PropertyManager::loadCacheProperties(FontCache::getSettings(), "com.qe.flash.font");
    PropertyManager::loadCacheProperties(MediaCache::getSettings(), "com.qe.flash.media");
    // The loaded properties leave a budget that a font of size 10 does not fit, so it is refused
    // and never stored.
    EXPECT_FALSE(FontCache::addFont("Arial", nullptr, 10));
    EXPECT_EQ(FontCache::getFont("Arial"), nullptr);

    auto movie = std::make_shared<int>(7);
    auto url = std::make_shared<FakeUrl>("/t/a.swf");
    // The same budget still takes a movie of size 0.
    EXPECT_TRUE(MediaCache::addMedia(url, std::reinterpret_pointer_cast<const FlashFile>(movie), 0, true));
    EXPECT_EQ(MediaCache::getMedia("/t/a.swf").get(), static_cast<const void*>(movie.get()));
}

TEST_F(CacheTest, RecyclingDropsTheOldestUntilTheNewItemFits) {
    settings.setMaxSize(100);
    settings.setRecycle(true);
    GenericCache cache(settings);
    ASSERT_TRUE(cache.addItem(item("b", 30, 2)));
    ASSERT_TRUE(cache.addItem(item("a", 30, 1)));
    ASSERT_TRUE(cache.addItem(item("c", 30, 3)));

    // 30+30+30+20 = 110 exceeds 100, so the item with the smallest cachedAt goes: "a" (1), even
    // though "b" was added first, leaving 30+30+20 = 80.
    EXPECT_TRUE(cache.addItem(item("d", 20, 4)));
    EXPECT_EQ(cache.getItem("a"), nullptr);
    EXPECT_NE(cache.getItem("b"), nullptr);
    EXPECT_NE(cache.getItem("c"), nullptr);
    EXPECT_EQ(cache.getCacheSize(), 80);
}

TEST_F(CacheTest, RecyclingAlsoDropsStaleItemsAndWithoutItNothingMoves) {
    settings.setMaxSize(100);
    settings.setRecycle(true);
    GenericCache cache(settings);
    cache.addItem(item("old", 50, 1));
    cache.addItem(item("stale", 10, 2, now - 1));
    cache.addItem(item("fresh", 10, 3, now));
    EXPECT_TRUE(cache.addItem(item("new", 40, 4)));  // frees 50, then drops the stale one
    EXPECT_EQ(cache.getItemCount(), 2);
    // Only fresh (10) and new (40) remain.
    EXPECT_EQ(cache.getCacheSize(), 50);

    settings.setRecycle(false);
    // Without recycling, 51 on top of 50 is 101 and the add fails, leaving the cache unchanged.
    EXPECT_FALSE(cache.addItem(item("big", 51, 5)));
    EXPECT_EQ(cache.getItemCount(), 2);
    EXPECT_EQ(cache.getItem("big"), nullptr);
}

TEST_F(CacheTest, AnItemIsServedUntilItsExpiryTimeHasPassed) {
    settings.setMaxSize(10);
    GenericCache cache(settings);
    cache.addItem(item("k", 5, now, now + 10));
    now += 10;
    // At exactly the expiry time the item is still served; the test shows the limit is inclusive.
    EXPECT_NE(cache.getItem("k"), nullptr);
    now += 1;
    EXPECT_EQ(cache.getItem("k"), nullptr);
    // The expired read also removes the item, so its 5 units leave the size.
    EXPECT_EQ(cache.getCacheSize(), 0);
}

TEST_F(CacheTest, FontsNeverExpireAndCanBeRemoved) {
    FontCache::getSettings().setMaxSize(100);
    FontCache::getSettings().setDefaultExpire(1);
    auto font = std::make_shared<int>(1);
    ASSERT_TRUE(FontCache::addFont("ARIAL_B", std::reinterpret_pointer_cast<const Font>(font), 40));
    // The one-millisecond default expiry does not apply to fonts.
    now += std::int64_t{60} * 60 * 24 * 365 * 60 * 1000;  // sixty years on
    EXPECT_EQ(FontCache::getFont("ARIAL_B").get(), static_cast<const void*>(font.get()));
    FontCache::removeFont("ARIAL_B");
    EXPECT_EQ(FontCache::getFont("ARIAL_B"), nullptr);
    EXPECT_EQ(FontCache::instance().getCacheSize(), 0);
}

TEST_F(CacheTest, SourceParametersDecideWhetherAndHowLongMediaIsCached) {
    constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        bool force;
        bool callerCache;
        bool stored;
        std::int64_t expireAfter;  // relative to now, or never
    };
    const Case cases[] = {
        {"m.swf?gmc=false", false, true, false, 0},
        {"m.swf?gmc=yes&gme=60", false, false, true, 60'000},
        {"m.swf?gmc=1&gme=x", false, true, true, never},
        {"m.swf?gmc=on", false, false, true, 5'000},  // default lifetime
        {"m.swf?gmc=false", true, false, true, 5'000},
        {"m.swf?gme=60", false, false, false, 0},  // no gmc: the caller decides
        {"m.swf?gme=60", false, true, true, 5'000},
    };
    // A budget of 0 still takes these items of size 0.
    MediaCache::getSettings().setMaxSize(0);
    MediaCache::getSettings().setDefaultExpire(5'000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.force ? " forced" : "") + (c.callerCache ? " asked" : ""));
        // Each case starts from an empty cache, so an item left by an earlier case cannot satisfy
        // the lookup.
        MediaCache::instance().clearForTests();
        MediaCache::getSettings().setForce(c.force);
        auto url = std::make_shared<FakeUrl>(c.name);
        EXPECT_EQ(MediaCache::addMedia(url, nullptr, 0, c.callerCache), c.stored);
        auto stored = MediaCache::instance().getItem(c.name);
        ASSERT_EQ(stored != nullptr, c.stored);
        if (stored) {
            // Lifetimes in the table are relative, so a stored expiry is now plus that many
            // milliseconds; an unparseable gme such as "x" gives never.
            EXPECT_EQ(stored->expireAfter, c.expireAfter == never ? never : now + c.expireAfter);
        }
    }
}

TEST_F(CacheTest, ChangedSourceDropsTheItemWhenCheckingIsOn) {
    MediaCache::getSettings().setCheckModifiedSince(true);
    auto url = std::make_shared<FakeUrl>("/t/fonts.swf");
    ASSERT_TRUE(MediaCache::addMedia(url, nullptr, 0, true));
    EXPECT_NE(MediaCache::instance().getItem("/t/fonts.swf"), nullptr);
    // The add with checking on refreshed the source once.
    EXPECT_EQ(url->refreshes, 1);

    url->modified = 2000;
    // The read sees a modification time other than the cached one and drops the item.
    EXPECT_EQ(MediaCache::instance().getItem("/t/fonts.swf"), nullptr);
    EXPECT_EQ(MediaCache::instance().getItemCount(), 0);

    // With checking off nothing is asked of the source.
    MediaCache::getSettings().setCheckModifiedSince(false);
    ASSERT_TRUE(MediaCache::addMedia(url, nullptr, 0, true));
    url->modified = 3000;
    // With checking off, the changed modification time of 3000 does not stop the item being
    // served.
    EXPECT_NE(MediaCache::instance().getItem("/t/fonts.swf"), nullptr);
    EXPECT_EQ(url->refreshes, 2);
}

TEST(CommandCacheTest, NamesAreLookedUpOncePerProcess) {
    CommandCache::resetForTests();
    EXPECT_FALSE(CommandCache::getCommandClass("com.qe.flash.commands.Later"));
    // A class that turns up afterwards is not looked for again: the miss is remembered.
    CommandCache::registerClass("com.qe.flash.commands.Later", [] { return nullptr; });
    // The class registered after the first miss is still not found, because the miss was
    // remembered.
    EXPECT_FALSE(CommandCache::getCommandClass("com.qe.flash.commands.Later"));

    CommandCache::registerClass("com.qe.flash.commands.Known", [] { return nullptr; });
    EXPECT_TRUE(CommandCache::getCommandClass("com.qe.flash.commands.Known"));
    // Only the full registered name is found; a short name is a miss.
    EXPECT_FALSE(CommandCache::getCommandClass("Known"));
    // Clearing the process-wide registry again keeps these names out of later tests.
    CommandCache::resetForTests();
}

}  // namespace
