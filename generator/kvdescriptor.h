#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/kvtexttable.h"

namespace flash {
class Bitmap;
class Font;
}  // namespace flash

// One object descriptor of the generated store: the entry "<object>_GS" whose value tells the
// generator what to build from the parameter <object>. The value is a ";"-separated list of
// fields; field 0 is the type number.
struct kvdescriptor {
    std::string entryname;
    std::string objectname;  // the entry name without its last three characters
    std::vector<std::string> fields;
    int type = 0;  // field 0 as a strict decimal number; 0 (no pass handles it) when malformed

    // The descriptor of a generated entry, or none when the entry is no descriptor: its name in
    // upper case must hold "_GS" somewhere.
    static std::optional<kvdescriptor> parse(std::string_view name, std::string_view value);
    static bool isDescriptorName(std::string_view name);

    // Field k (from 0), or none when the descriptor has k or fewer fields.
    std::optional<std::string> field(int k) const;
    // Field k read as a strict decimal number; 0 when missing or malformed.
    int intField(int k) const;
};

// The tables that descriptors of the first pass fill for the later ones, all keyed by object
// name and enumerated like every other text-keyed table of the generator.
struct kvdescriptortables {
    kvtexttable<std::shared_ptr<flash::Font>> fonts;
    kvtexttable<int> sizes;                              // points
    kvtexttable<int> alignments;                         // alignment codes of the text layout
    kvtexttable<int> qualities;                          // JPEG quality 1..99
    kvtexttable<std::shared_ptr<flash::Bitmap>> images;  // keyed by the trimmed file name
    kvtexttable<int> integers;
    kvtexttable<std::string> strings;
};
