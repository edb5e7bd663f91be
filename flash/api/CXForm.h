/*
 * Declares the colour transform as eight plain integer terms plus the flag that says whether the
 * alpha terms are written. hasAdd and hasMul decide which groups write emits, and parse fills the
 * object back from the bit-packed record.
 */
#pragma once

#include <cstdint>

#include "flash/api/FlashItem.h"

namespace flash {

class FlashBuffer;

// SWF CXFORM / CXFORMWITHALPHA. Multiply terms are 8.8 fixed point (256 = 1.0).
class CXForm : public FlashItem {
public:
    // Every term is 0, multipliers included, so hasMul is false and a default transform writes
    // neither group.
    CXForm() = default;

    int getRAdd() const { return rAdd; }
    int getBAdd() const { return bAdd; }
    int getAAdd() const { return aAdd; }
    int getRMul() const { return rMul; }
    int getAMul() const { return aMul; }
    bool getWithAlpha() const { return withAlpha; }
    void setRAdd(int v) { rAdd = v; }
    void setGAdd(int v) { gAdd = v; }
    void setBAdd(int v) { bAdd = v; }
    void setAAdd(int v) { aAdd = v; }
    void setRMul(int v) { rMul = v; }
    void setGMul(int v) { gMul = v; }
    void setBMul(int v) { bMul = v; }
    void setAMul(int v) { aMul = v; }
    void setWithAlpha(bool v) { withAlpha = v; }

    // Both look at all four terms of their kind, alpha included, also in the form without alpha.
    bool hasAdd() const { return rAdd != 0 || gAdd != 0 || bAdd != 0 || aAdd != 0; }
    // Tests against 0, not 256, so an identity multiplier of 256 still counts as present and is
    // written.
    bool hasMul() const { return rMul != 0 || gMul != 0 || bMul != 0 || aMul != 0; }

    void write(FlashBuffer& fob) const;
    void write(FlashOutput& fob) override;
    static CXForm parse(FlashBuffer& p, bool withAlpha);

    std::shared_ptr<FlashItem> getCopy() const override { return std::make_shared<CXForm>(*this); }
    void copyInto(FlashItem& item) const override;
    void printContent(std::ostream& out, const std::string& indent) const override;

    // withAlpha is part of equality, so the same terms read with and without alpha compare
    // unequal.
    bool operator==(const CXForm& o) const {
        return rAdd == o.rAdd && gAdd == o.gAdd && bAdd == o.bAdd && aAdd == o.aAdd && rMul == o.rMul &&
               gMul == o.gMul && bMul == o.bMul && aMul == o.aMul && withAlpha == o.withAlpha;
    }

private:
    int32_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
    int32_t rMul = 0, gMul = 0, bMul = 0, aMul = 0;
    bool withAlpha = false;
};

}  // namespace flash
