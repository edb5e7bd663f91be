#include "flash/api/image/JPEGFileFormat2.h"

#include <ostream>

#include "flash/util/QEException.h"

namespace flash {

void JPEGFileFormat2::unloadIntoStream(const ImageData&, std::ostream&) { throw QEException("errReadingImage"); }
std::array<int, 64> JPEGFileFormat2::scaledQuantizationTable(int, int) { throw QEException("errReadingImage"); }

}  // namespace flash
