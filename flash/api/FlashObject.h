#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "flash/api/FlashItem.h"
#include "flash/api/Rect.h"

namespace flash {

class Context;
class DepsCollector;
class FontsCollector;

// A tag-level object: a frame object or a definition.
class FlashObject : public FlashItem {
public:
    // True when the object holds no template variable; computed once by _isConstant, then kept.
    virtual bool isConstant();
    virtual int getTag() const = 0;
    virtual std::optional<Rect> getBounds() { return std::nullopt; }
    virtual void collectFonts(FontsCollector&) {}
    virtual void collectDeps(DepsCollector&) {}
    virtual void apply(Context&) {}
    virtual bool _isConstant() { return false; }

    // Writes the definitions this object uses that the output does not hold yet, then the object.
    void generate(FlashOutput& fob, DepsCollector& dc);

    // A text holds a template variable when it contains "{".
    static bool hasVar(const std::optional<std::string>& text) { return text && text->find('{') != std::string::npos; }
    static bool hasVar(const std::string& text) { return text.find('{') != std::string::npos; }

private:
    int8_t constantState = 0;  // 0 unknown, 1 constant, 2 not constant
};

}  // namespace flash
