#pragma once

#include <memory>
#include <optional>

#include "flash/api/CXForm.h"
#include "flash/api/FlashDef.h"
#include "flash/api/FlashItem.h"
#include "flash/api/Matrix.h"

namespace flash {

class FlashBuffer;
class Parser;

// One character a button shows: in which states, at which depth, placed how.
class ButtonRecord : public FlashItem {
public:
    static constexpr int UP = 0x01;
    static constexpr int OVER = 0x02;
    static constexpr int DOWN = 0x04;
    static constexpr int HIT_TEST = 0x08;
    // Later movies announce a filter list and a blend mode after a DefineButton2 record.
    static constexpr int HAS_FILTERS_OR_BLEND = 0x30;

    ButtonRecord() = default;
    ButtonRecord(int states, std::shared_ptr<FlashDef> def, int layer, Matrix matrix, std::optional<CXForm> cxform)
        : states(states), def(std::move(def)), layer(layer), matrix(matrix), cxform(cxform) {}

    // The rest of a record whose state byte (not 0) was just read; the character is
    // looked up among the parser's definitions. A character the movie does not define is logged
    // and answers none.
    static std::shared_ptr<ButtonRecord> parse(Parser& p, int states, bool withCXForm);

    const std::shared_ptr<FlashDef>& getDef() const { return def; }
    void setMatrix(const Matrix& m) { matrix = m; }

    void write(FlashOutput& out) override;

private:
    int states = 0;
    std::shared_ptr<FlashDef> def;
    int layer = 0;
    Matrix matrix;
    std::optional<CXForm> cxform;  // only in records of DefineButton2
};

}  // namespace flash
