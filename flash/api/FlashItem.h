#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace flash {

class FlashOutput;

// Everything that can be written into an SWF stream.
class FlashItem {
public:
    virtual ~FlashItem() = default;

    virtual void write(FlashOutput& fob) = 0;
    // Debugging dump; nothing depends on its form.
    virtual void printContent(std::ostream& out, const std::string& indent) const;
    // A new item of the same class with the same values. Items that cannot be copied raise
    // std::logic_error: asking for a copy of one is a programming error.
    virtual std::shared_ptr<FlashItem> getCopy() const;
    // Copies this item's values into `item`, which must be of the same class.
    virtual void copyInto(FlashItem& item) const;
};

}  // namespace flash
