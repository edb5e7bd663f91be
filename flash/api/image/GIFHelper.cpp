#include "flash/api/image/GIFHelper.h"

#include <istream>

#include "flash/util/FlashBuffer.h"
#include "flash/util/QEException.h"

namespace flash {

void GIFHelper::doRead(std::istream&) { throw QEException("errReadingGif"); }
void GIFHelper::doRead(FlashBuffer&) { throw QEException("errReadingGif"); }
void GIFHelper::doRead(std::span<const uint8_t>) { throw QEException("errReadingGif"); }
DataMarker GIFHelper::getZlibData() { throw QEException("errReadingGif"); }

}  // namespace flash
