/*
 * Reads a sound definition's id, its format, rate, size and channel bits and its sample count. The
 * rest of the tag is kept as raw data and written back behind a head sized to that data.
 */
#include "flash/api/sound/LazySound.h"

#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

std::shared_ptr<LazySound> LazySound::parse(Parser& p) {
    auto sound = std::make_shared<LazySound>();
    sound->setID(p.getUWord());
    p.initBits();
    sound->compressFormat = p.getBits(4);
    sound->rate = p.getBits(2);
    sound->isSample16bit = p.getBool();
    sound->isStereo = p.getBool();
    sound->sampleCount = p.getUDWord();
    sound->data = DataMarker(p.share(p.takeRest()));
    return sound;
}

void LazySound::write(FlashOutput& out) {
    writeHead(out, data.size());
    data.write(out);
}

}  // namespace flash
