#include "flash/parser/UnparsedTag.h"

#include <sstream>

#include "flash/util/FlashOutput.h"

namespace flash {

void DataMarker::write(FlashBuffer& fob) const { fob.writeArray(bytes); }

std::unique_ptr<std::istream> DataMarker::getInputStream() const {
    return std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end()));
}

int UnparsedTag::getTag() const {
    const auto& b = marker.getBytes();
    return b.size() < 2 ? -1 : (b[0] | (b[1] << 8)) >> 6;
}

void UnparsedTag::write(FlashOutput& fob) { marker.write(fob); }

void FixedTag::write(FlashOutput& fob) { fob.writeTag(code, 0); }

}  // namespace flash
