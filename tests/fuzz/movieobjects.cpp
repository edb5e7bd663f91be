// The movie objects read themselves from template movies that users open and e-mail: any bytes
// given to their parse functions must give objects or a library error, never a crash, and what
// was read must write back without a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "flash/api/CXForm.h"
#include "flash/api/ExportAssets.h"
#include "flash/api/FreeCharacter.h"
#include "flash/api/ImportAssets.h"
#include "flash/api/Instance.h"
#include "flash/api/Matrix.h"
#include "flash/api/QTMovie.h"
#include "flash/api/Rect.h"
#include "flash/api/RemoveObject.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace {

using Parse = std::shared_ptr<flash::FlashObject> (*)(flash::Parser&);

const Parse kParsers[] = {
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::Instance::parse(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::Instance::parse2(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::RemoveObject::parse(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::RemoveObject::parse2(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::SetBackgroundColor::parse(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::FreeCharacter::parse(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::ExportAssets::parse(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::ImportAssets::parse(p); },
    [](flash::Parser& p) -> std::shared_ptr<flash::FlashObject> { return flash::QTMovie::parse(p); },
};

}  // namespace

// The first byte picks the reader; the rest is the tag.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    unsigned which = data[0] % (std::size(kParsers) + 3);
    try {
        flash::Parser p(bytes);
        flash::FlashOutput out(0);
        if (which < std::size(kParsers)) {
            p.getTag();
            auto object = kParsers[which](p);
            if (object) object->write(out);
        } else if (which == std::size(kParsers)) {
            flash::Rect::parse(p).write(static_cast<flash::FlashBuffer&>(out));
        } else if (which == std::size(kParsers) + 1) {
            flash::Matrix::parse(p).write(static_cast<flash::FlashBuffer&>(out));
        } else {
            flash::CXForm::parse(p, (data[0] & 0x80) != 0).write(static_cast<flash::FlashBuffer&>(out));
        }
    } catch (const flash::QEException&) {
    }
    return 0;
}
