#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "flash/util/FlashBuffer.h"

namespace flash {

class FlashDef;

// The buffer a movie is written into. It hands out character ids: 1, 2, 3, ... in the order
// in which the writer first names each definition, whatever ids the definitions had when read.
// A sub-output (the body of a shape or font, copied into its main output later) asks its main
// output for ids, so one numbering covers the whole movie.
class FlashOutput : public FlashBuffer {
public:
    explicit FlashOutput(int capacity);
    // `main` must outlive this output.
    FlashOutput(FlashOutput& main, int capacity);

    FlashOutput(const FlashOutput&) = delete;
    FlashOutput& operator=(const FlashOutput&) = delete;

    int getObjID(const FlashDef& def);
    int getObjID(const std::shared_ptr<FlashDef>& def);
    void writeDefID(const FlashDef& def);
    void writeDefID(const std::shared_ptr<FlashDef>& def);

    // Side channel for the items written next (the text layout's bit counts).
    void setUserData(std::any data) { userData = std::move(data); }
    const std::any& getUserData() const { return userData; }

private:
    std::unordered_map<const FlashDef*, int> hashTable;
    // Keeps named definitions alive so no other object can take their address during the write.
    std::vector<std::shared_ptr<const FlashDef>> named;
    FlashOutput* main = nullptr;
    int currentID = 1;
    std::any userData;
    std::mutex lock;
};

}  // namespace flash
