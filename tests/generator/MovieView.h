#pragma once
// What the independent parser read of a generated movie, with the lookups the generator's checks
// need: definitions by id, placements by frame and by name, and a text's lines spelled back
// through its font's code table.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

namespace generatortest {

// The bytes of an action block the parser shows as hexadecimal text.
inline velumo_test::Bytes fromHex(const std::string& hex) {
    velumo_test::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The string operands of every push, in order.
inline std::vector<std::string> pushedStrings(const SwfCheck::Result& decoded) {
    std::vector<std::string> out;
    for (const Json& a : decoded.actions().items()) {
        if (a["action"].str() != "Push") continue;
        for (const Json& v : a["values"].items())
            if (v["value"].type() == Json::Type::String) out.push_back(v["value"].str());
    }
    return out;
}

struct movieview {
    SwfCheck::Result result;
    std::map<long long, const Json*> defs;

    explicit movieview(SwfCheck::Result r) : result(std::move(r)) {
        EXPECT_TRUE(result.ok) << result.error;
        for (const Json& t : result.tags().items())
            if (t.has("id")) defs[t["id"].integer()] = &t;
    }
    // The definition a placement places; an empty value when there is none.
    const Json& def(const Json& placement) const {
        static const Json none;
        auto it = defs.find(placement["characterId"].integer());
        return it == defs.end() ? none : *it->second;
    }
    // The tags of one frame (from 0) of a tag list.
    static std::vector<const Json*> frame(const Json& tags, int index) {
        std::vector<const Json*> out;
        for (const Json& t : tags.items()) {
            if (t["type"].str() == "ShowFrame") {
                if (index-- == 0) break;
                continue;
            }
            if (index == 0) out.push_back(&t);
        }
        return out;
    }
    // The definitions placed in one frame (from 0) of a sprite, in order.
    std::vector<const Json*> placedDefs(const Json& sprite, int index) const {
        std::vector<const Json*> out;
        for (const Json* t : frame(sprite["tags"], index))
            if ((*t)["type"].str() == "PlaceObject" && t->has("characterId")) out.push_back(&def(*t));
        return out;
    }
    static const Json* named(const Json& tags, const std::string& name) {
        for (const Json& t : tags.items())
            if (t["type"].str() == "PlaceObject" && t["name"].str() == name) return &t;
        return nullptr;
    }
    // What the tag list places under that name.
    const Json& placedIn(const Json& tags, const std::string& name) const {
        static const Json none;
        const Json* p = named(tags, name);
        return p ? def(*p) : none;
    }
    const Json& clip(const std::string& name) const { return placedIn(result.tags(), name); }
    const Json& area() const { return clip("moviearea"); }
    const Json& clipIn(const Json& sprite, const std::string& name) const { return placedIn(sprite["tags"], name); }
    // The text a clip of the generator shows (at depth 1).
    const Json& textOf(const Json& clipSprite) const {
        static const Json none;
        for (const Json& t : clipSprite["tags"].items())
            if (t["type"].str() == "PlaceObject" && t["depth"].integer() == 1) return def(t);
        return none;
    }
    // A line starts at every record that moves to a new baseline (the parser shows an offset
    // the record leaves out as 0, and no baseline of ours is 0).
    std::vector<std::string> lines(const Json& text) const {
        std::vector<std::string> out;
        const Json* font = nullptr;
        long long baseline = 0;
        for (const Json& r : text["records"].items()) {
            if (r.has("fontId")) font = defs.at(r["fontId"].integer());
            const long long y = r["offsetY"].integer();
            if (out.empty() || (y != 0 && y != baseline)) out.emplace_back();
            if (y != 0) baseline = y;
            for (const Json& e : r["entries"].items()) {
                const auto index = static_cast<std::size_t>(e["index"].integer());
                EXPECT_LT(index, (*font)["codeUnits"].size());
                out.back() += static_cast<char>((*font)["codeUnits"][index].integer());
            }
        }
        return out;
    }
    std::string fontName(const Json& text) const {
        return (*defs.at(text["records"][0]["fontId"].integer()))["fontName"].str();
    }
    static long long width(const Json& record) {
        long long w = 0;
        for (const Json& e : record["entries"].items()) w += e["advance"].integer();
        return w;
    }
    // The strings the variableholder's load action pushes.
    std::vector<std::string> arrays() const {
        const Json* holder = named(result.tags(), "variableholder");
        if (!holder) return {};
        const auto decoded = SwfCheck::checkActions(fromHex((*holder)["clipActions"][0]["actions"].str()));
        EXPECT_TRUE(decoded.ok) << decoded.error;
        return pushedStrings(decoded);
    }
};

}  // namespace generatortest
