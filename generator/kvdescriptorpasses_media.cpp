// The descriptor types that bring the user's media into the movie: images, each in a new
// one-frame clip, and MP3 sounds exported from the movie's library. A medium that cannot be
// loaded is logged and affects only its own object.
#include <array>
#include <charconv>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "flash/api/ExportAssets.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/image/Bitmap.h"
#include "flash/api/image/JPEGBitmap.h"
#include "flash/api/sound/MP3Sound.h"
#include "flash/url/FileUrl.h"
#include "flash/util/Util.h"
#include "generator/kvdescriptorpasses.h"
#include "generator/kvutil.h"

namespace {

// A single-precision number in its shortest form that reads back the same, with at least one
// digit after the point.
std::string floatText(float f) {
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), f);
    std::string text(buf.data(), ec == std::errc() ? end : buf.data());
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

// Media names come from effect data: only bare names inside the data folder are read.
std::shared_ptr<flash::Bitmap> kvdescriptorpasses::loadBitmap(const std::string& name) {
    const std::optional<std::string> path = g.datafilepath("image", name);
    if (!path) throw kvgenerateerror("The image name " + name + " is not a plain file name");
    flash::FileUrl url(*path);
    return flash::Bitmap::newBitmap(url);
}

float kvdescriptorpasses::qualityOf(const kvdescriptor& d) const {
    return static_cast<float>(entryFor(tables.qualities, "compression", d, 1)) / 100.0f;
}

void kvdescriptorpasses::placeBitmap(flash::Script& clip, flash::Bitmap& bitmap, const kvdescriptor& d,
                                     const std::string& name) {
    auto instance = hasFlag(d.field(5), 'C', true) ? bitmap.newInstance(0, 0, false, true) : bitmap.newInstance();
    instance->name = c.templateText(name);
    instance->depth = 1;
    clip.newFrame()->addFlashObject(instance);
}

std::shared_ptr<flash::Frame> kvdescriptorpasses::imageFrame(const kvdescriptor& d) const {
    return d.field(2) ? pathFrame(d, 2) : c.insertionframe;
}

// Type 7: one image in a new clip.
void kvdescriptorpasses::oneImage(const kvdescriptor& d) {
    const std::optional<std::string> value = valueOf(d);
    if (!value || value->empty()) {
        log("log : Found one image but it was empty...");
        return;
    }
    const auto clip = newClip(*imageFrame(d), d.intField(3), d.field(4) == "1", d.objectname);
    const std::string key(flash::Util::trim(*value));
    std::shared_ptr<flash::Bitmap> bitmap;
    if (const auto* cached = tables.images.get(key)) {
        bitmap = *cached;
    } else {
        log("log : Found one image : " + *value);
        try {
            bitmap = loadBitmap(key);
            if (auto jpeg = std::dynamic_pointer_cast<flash::JPEGBitmap>(bitmap)) {
                const float quality = qualityOf(d);
                g.log += "log : Using compression ratio : " + floatText(quality) + " \r\n";
                jpeg->processImage(quality);
            }
            tables.images.put(key, bitmap);
        } catch (const std::exception& e) {
            log("log : Error loading image : " + c.datafolder + *value + ", Exception " + e.what());
            if (!bitmap) g.mediaMissing(key);
        }
    }
    if (bitmap) placeBitmap(*clip, *bitmap, d, d.objectname);
}

// Type 1: the images of object name + 0, + 1, ... up to the first missing number, each in a new
// clip one depth above the one before.
void kvdescriptorpasses::images(const kvdescriptor& d) {
    const int baseDepth = d.intField(3);
    const bool replace = d.field(4) == "1";
    std::shared_ptr<flash::Frame> frame;
    for (int i = 0;; ++i) {
        const std::string name = d.objectname + std::to_string(i);
        const std::optional<std::string> value = g.getStringParameter(name);
        if (!value) return;
        if (!frame) frame = imageFrame(d);
        const auto clip = newClip(*frame, static_cast<std::int64_t>(baseDepth) + i, replace, name);
        log("log : Found multiple images : " + *value);
        const std::string key(flash::Util::trim(*value));
        std::shared_ptr<flash::Bitmap> bitmap;
        if (const auto* cached = tables.images.get(key)) {
            bitmap = *cached;
        } else {
            try {
                bitmap = loadBitmap(key);
                if (auto jpeg = std::dynamic_pointer_cast<flash::JPEGBitmap>(bitmap)) {
                    const float quality = qualityOf(d);
                    log("log : compressionratio :" + floatText(quality));
                    jpeg->processImage(quality);
                    log("log : processed image...");
                }
                std::string entries;
                for (const auto& [k, v] : tables.images) entries += (entries.empty() ? "" : ", ") + k;
                log("log : putting image to cache{" + entries + "} : " + *value);
                tables.images.put(key, bitmap);
            } catch (const std::exception& e) {
                log("log : Error loading image : " + *value);
                log(std::string("log : Exception : ") + e.what());
                if (!bitmap) g.mediaMissing(key);
            }
        }
        if (bitmap) placeBitmap(*clip, *bitmap, d, name);
    }
}

// Type 21: an MP3 sound in the movie's library, exported under the object name from frame 0.
void kvdescriptorpasses::sound(const kvdescriptor& d) {
    const std::optional<std::string> value = valueOf(d);
    if (!value || value->empty()) {
        log("log : Found one sound but it was empty...");
        return;
    }
    log("log : Found one sound to add to library : " + *value);
    const std::string name(flash::Util::trim(*value));
    std::shared_ptr<flash::MP3Sound> mp3;
    try {
        const std::optional<std::string> path = g.datafilepath("sound", name);
        if (!path) throw kvgenerateerror("The sound name " + name + " is not a plain file name");
        flash::FileUrl url(*path);
        mp3 = flash::MP3Sound::newMP3Sound(url);
    } catch (const std::exception& e) {
        log("log : Error loading sound : " + c.datafolder + name + ", Exception " + e.what());
        g.mediaMissing(name);
        return;
    }
    if (!mp3) {
        g.mediaMissing(name);
        return;
    }
    mp3->setName(d.objectname);
    c.movie->addDefToLibrary(d.objectname, mp3);

    const auto& main = c.movie->getMainScript();
    if (!main) return;
    const std::shared_ptr<flash::Frame> first = main->getFrameCount() > 0 ? main->getFrameAt(0) : main->newFrame();
    const std::string exported = c.templateText(d.objectname);
    bool found = false;
    for (const auto& object : *first) {
        auto assets = std::dynamic_pointer_cast<flash::ExportAssets>(object);
        if (!assets) continue;
        found = true;
        if (!assets->defs) assets->defs.emplace();
        if (!assets->names) assets->names.emplace();
        assets->defs->addElement(mp3);
        assets->names->addElement(exported);
    }
    if (found) return;
    auto assets = std::make_shared<flash::ExportAssets>();
    assets->defs.emplace();
    assets->names.emplace();
    assets->defs->addElement(mp3);
    assets->names->addElement(exported);
    first->addFlashObject(assets);
}
