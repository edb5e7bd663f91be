#pragma once

#include <cstdint>

#include "flash/api/FlashItem.h"

namespace flash {

class FlashBuffer;

// SWF MATRIX: scales and skews as doubles (16.16 fixed point on the wire), translation in twips.
class Matrix : public FlashItem {
public:
    Matrix() = default;  // identity

    double getScaleX() const { return scaleX; }
    double getScaleY() const { return scaleY; }
    double getRotateSkew0() const { return rotateSkew0; }
    double getRotateSkew1() const { return rotateSkew1; }
    int getTranslateX() const { return translateX; }
    int getTranslateY() const { return translateY; }
    void setScaleX(double v) { scaleX = v; }
    void setScaleY(double v) { scaleY = v; }
    void setRotateSkew0(double v) { rotateSkew0 = v; }
    void setRotateSkew1(double v) { rotateSkew1 = v; }
    void setTranslateX(int v) { translateX = v; }
    void setTranslateY(int v) { translateY = v; }

    // Adds to the translation, truncating the sums toward zero.
    void translate(double dx, double dy);
    // Multiplies the scales; skews and translation stay.
    void scale(double sx, double sy);

    void write(FlashBuffer& fob) const;
    void write(FlashOutput& fob) override;
    static Matrix parse(FlashBuffer& p);
    static void skip(FlashBuffer& p);

    std::shared_ptr<FlashItem> getCopy() const override { return std::make_shared<Matrix>(*this); }
    void copyInto(FlashItem& item) const override;
    void printContent(std::ostream& out, const std::string& indent) const override;

    bool operator==(const Matrix& o) const {
        return translateX == o.translateX && scaleX == o.scaleX && scaleY == o.scaleY && rotateSkew0 == o.rotateSkew0 &&
               rotateSkew1 == o.rotateSkew1 && translateY == o.translateY;
    }

private:
    // The translations side by side: no padding beside the doubles.
    int32_t translateX = 0;
    int32_t translateY = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotateSkew0 = 0.0;
    double rotateSkew1 = 0.0;
};

}  // namespace flash
