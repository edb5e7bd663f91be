#include "flash/parser/Parser.h"

namespace flash {

int Parser::getTag() {
    tagStartPos = pos;
    int word = getUWord();
    int len = word & 0x3F;
    if (len == 0x3F) len = getUDWord();
    tagCode = word >> 6;
    tagDataPos = pos;
    if (len < 0 || len > size - pos) throwReadPastEnd(pos, len, size);
    tagEndPos = pos + len;
    return tagCode;
}

}  // namespace flash
