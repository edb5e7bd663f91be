#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/FlashObject.h"

namespace flash {

// A character definition. `id` is the id it had in the movie it was read from (the key of that
// movie's definitions); written movies get fresh ids from FlashOutput::getObjID.
class FlashDef : public FlashObject, public std::enable_shared_from_this<FlashDef> {
public:
    int getID() const { return id; }
    void setID(int i) { id = i; }
    const std::optional<std::string>& getName() const { return name; }
    void setName(std::optional<std::string> n) { name = std::move(n); }

protected:
    int id = 0;
    std::optional<std::string> name;
};

}  // namespace flash
