/*
 * Keeps a SoundStreamBlock's body as read and writes it back under the same tag, with its length.
 */
#include "flash/api/sound/SoundStreamBlock.h"

#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

std::shared_ptr<SoundStreamBlock> SoundStreamBlock::parse(Parser& p) {
    auto block = std::make_shared<SoundStreamBlock>();
    block->data = DataMarker(p.share(p.takeRest()));
    return block;
}

void SoundStreamBlock::write(FlashOutput& out) {
    out.writeTag(TAG_SOUND_STREAM_BLOCK, data.size());
    data.write(out);
}

}  // namespace flash
