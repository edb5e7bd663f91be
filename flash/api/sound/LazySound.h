#pragma once

#include <memory>

#include "flash/api/sound/Sound.h"
#include "flash/parser/UnparsedTag.h"

namespace flash {

class Parser;

// A DefineSound read from a template: the format values and the sample data as read.
class LazySound : public Sound {
public:
    // Tag 14, the tag header already read.
    static std::shared_ptr<LazySound> parse(Parser& p);
    void write(FlashOutput& out) override;

    DataMarker data;  // from after the sample count to the tag end
};

}  // namespace flash
