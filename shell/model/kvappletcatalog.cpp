/*
 * Holds the built-in categories and effects as constant rows, copies them into the generator's
 * text tables, and reads those tables back as a tree of categories and effects.
 * readAppletDefinitions must run first, because menuTree and findByDisplayName only read the
 * tables. The tree is found by probing numbered keys, so the category keys have to run without
 * gaps.
 */
#include "shell/model/kvappletcatalog.h"

#include "flash/util/CaseFolding.h"
#include "generator/kvutil.h"

namespace {

// The key is a category path such as "3" or "3_1"; the name is what the tree shows.
struct categoryrow {
    const char* key;
    const char* name;
};

// In the order they are entered.
constexpr categoryrow builtincategories[] = {
    {"0", "Messengers"},
    {"1", "Menus"},
    {"2", "Scrollers"},
    {"3", "Slide Shows"},
    {"4", "Miscellaneous"},
    {"5", "Animations"},
    {"6", "JavaScript"},
    {"5_0", "Image Processing"},
    {"5_1", "Titles"},
    {"0_0", "3D"},
    {"0_1", "Image Processing"},
    {"1_0", "Tree Menus"},
    {"1_1", "Two Level Menus"},
    {"1_2", "Single Level Menus"},
    {"3_0", "Image Processing"},
    {"3_1", "Geometrical"},
    {"3_2", "Twisters"},
    {"4_0", "Clocks"},
    {"6_0", "Page Effects"},
    {"6_1", "Cursor Effects"},
    {"4_1", "Games"},
    {"4_2", "Charts"},
};

// The category holds the path of the category the effect is filed under.
struct effectrow {
    const char* name;
    const char* category;
};

// In the order they are entered; the system name is the display name in lower case.
constexpr effectrow builtineffects[] = {
    {"NewsTicker", "2"},    {"WaveMessage", "0"},    {"PixelText", "0_1"},      {"BounceLetters", "0"},
    {"FadeMessage", "0"},   {"TitleZoom", "5_1"},    {"TypeWriter", "0"},       {"SpiralText", "0"},
    {"MosaicText", "0_1"},  {"FolderTree", "1_0"},   {"SlideTree", "1_0"},      {"PageCurtain", "6_0"},
    {"ShadowText", "0"},    {"CursorTrail", "6_1"},  {"PageFader", "6_0"},      {"AnalogClock", "4_0"},
    {"ButtonBar", "1_2"},   {"MemoryGame", "4_1"},   {"DropDownMenu", "1_1"},   {"BlindsShow", "3_1"},
    {"GlowMenu", "1_2"},    {"TabMenu", "1_1"},      {"VerticalScroller", "2"}, {"BarChart", "4_2"},
    {"PieChart", "4_2"},    {"TileShow", "3_1"},     {"SimpleSlideShow", "3"},  {"TwistShow", "3_2"},
    {"CubeText", "0_0"},    {"RotatingText", "0_0"}, {"BlurShow", "3_0"},       {"RippleShow", "3_0"},
    {"FlipMenu", "1_2"},    {"ZoomShow", "3_0"},     {"PlusTree", "1_0"},       {"ImageScroller", "2"},
    {"ExplodeText", "0_1"}, {"WaterRipple", "5_0"},  {"StarTitle", "5_1"},      {"LensFlare", "5_0"},
};

// Scans the whole table once for each category path, and adds as effect leaves only the exact
// matches; "0" does not pick up effects filed under "0_1".
void addEffects(kvappletcatalog::node& parent, const kvappletcatalog::applettable& appletdefinitions,
                const std::string& path) {
    for (const auto& [key, info] : appletdefinitions)
        if (info.categorypath == path) parent.children.push_back({info.appletname, true, {}});
}

}  // namespace

void kvappletcatalog::readAppletDefinitions(categorytable& categories, applettable& appletdefinitions) {
    // The thresholds lie above the built-in counts, so at start-up both sets are always entered.
    if (categories.size() < 31)
        for (const categoryrow& row : builtincategories) categories.put(row.key, row.name);
    if (appletdefinitions.size() < 186) {
        for (const effectrow& row : builtineffects) {
            const std::string systemname = flash::latin1LowerCase(row.name);
            // Keyed by the lower-cased name, so "NewsTicker" is stored under "newsticker" with its
            // display name kept as given.
            appletdefinitions.put(systemname, kvappletinfo(systemname, row.name, row.category));
        }
    }
}

std::vector<kvappletcatalog::node> kvappletcatalog::menuTree(const categorytable& categories,
                                                             const applettable& appletdefinitions) {
    std::vector<node> tree;
    // Stops at the first missing top key: the built-ins define "0" to "6", so there are seven
    // categories, and a gap would hide every category after it.
    for (int i = 0;; ++i) {
        const std::string top = std::to_string(i);
        const std::string* name = categories.get(top);
        if (!name) break;
        node category{*name, false, {}};
        // For "4" this finds "4_0" Clocks, "4_1" Games and "4_2" Charts, then stops at the missing
        // "4_3".
        for (int j = 0;; ++j) {
            const std::string path = top + "_" + std::to_string(j);
            const std::string* subname = categories.get(path);
            if (!subname) break;
            node sub{*subname, false, {}};
            addEffects(sub, appletdefinitions, path);
            category.children.push_back(std::move(sub));
        }
        // A category's own effects come after its sub-categories; "2" has no sub-categories, so
        // its three effects hang directly under Scrollers.
        addEffects(category, appletdefinitions, top);
        tree.push_back(std::move(category));
    }
    return tree;
}

// Matches the display name exactly and with case, not the lower-case key, in a linear scan.
const kvappletinfo* kvappletcatalog::findByDisplayName(const applettable& appletdefinitions, std::string_view text) {
    for (const auto& [key, info] : appletdefinitions)
        if (info.appletname == text) return &info;
    return nullptr;
}
