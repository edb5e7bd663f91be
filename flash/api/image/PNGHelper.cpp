#include "flash/api/image/PNGHelper.h"

#include "flash/util/FlashBuffer.h"
#include "flash/util/QEException.h"

namespace flash {

void PNGHelper::setInputBuffer(FlashBuffer&) {}
void PNGHelper::setInputBuffer(std::span<const uint8_t>) {}
DataMarker PNGHelper::getZlibData() { throw QEException("errReadingPng"); }
int PNGHelper::getFormat() const { return 5; }
bool PNGHelper::hasTransparency() const { return false; }

}  // namespace flash
