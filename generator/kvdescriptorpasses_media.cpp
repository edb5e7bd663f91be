// The descriptor types that bring the user's media into the movie: images, each in a new
// one-frame clip, and MP3 sounds exported from the movie's library. A medium that cannot be
// loaded is logged and affects only its own object.
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "flash/api/ExportAssets.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/image/Bitmap.h"
#include "flash/api/image/JPEGBitmap.h"
#include "flash/api/sound/MP3Sound.h"
#include "flash/url/FileUrl.h"
#include "flash/util/SpillFile.h"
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
            if (auto* spill = g.spillFile()) bitmap->spill(*spill);
            tables.images.put(key, bitmap);
        } catch (const std::exception& e) {
            log("log : Error loading image : " + c.datafolder + *value + ", Exception " + e.what());
            if (!bitmap) g.mediaMissing(key);
        }
    }
    if (bitmap) placeBitmap(*clip, *bitmap, d, d.objectname);
}

namespace {

// The cores this process may run on (fewer than the machine's when its affinity says so): every
// worker holds a picture, so more workers than cores would only hold more memory.
std::size_t usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// What loading one image file came to, kept so that its log lines can be written in the order of
// the series once every file is loaded.
struct loadedimage {
    std::shared_ptr<flash::Bitmap> bitmap;
    std::exception_ptr loadError;     // no bitmap
    std::exception_ptr processError;  // a JPEG bitmap left as loaded
    bool processed = false;
};

// Loads the files on all cores: the pictures of a slide show are independent of each other until
// they are placed, and decoding and re-encoding each one is most of a generation's time. At most
// one decoded picture per worker exists at a time, and each finished one goes to the spill file.
std::vector<loadedimage> loadAll(const std::vector<std::string>& paths, const std::optional<float>& quality,
                                 flash::SpillFile* spill) {
    std::vector<loadedimage> done(paths.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            loadedimage& r = done[i];
            try {
                flash::FileUrl url(paths[i]);
                r.bitmap = flash::Bitmap::newBitmap(url);
            } catch (...) {
                r.loadError = std::current_exception();
                continue;
            }
            auto jpeg = std::dynamic_pointer_cast<flash::JPEGBitmap>(r.bitmap);
            if (jpeg && quality) {
                try {
                    jpeg->processImage(*quality);
                    r.processed = true;
                } catch (...) {
                    r.processError = std::current_exception();
                }
                // Placing and writing it would encode it once more, on the writer's thread.
                if (r.processed) {
                    try {
                        jpeg->prepareToWrite();
                    } catch (...) {
                        // Left to the writer, which reports it where it always did.
                    }
                }
            }
            if (spill) r.bitmap->spill(*spill);
        }
    };
    const std::size_t cores = usableCores();
    const std::size_t helpers = std::min(cores, paths.size()) - 1;
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads only take longer.
    }
    work();
    return done;
}

}  // namespace

// Type 1: the images of object name + 0, + 1, ... up to the first missing number, each in a new
// clip one depth above the one before.
void kvdescriptorpasses::images(const kvdescriptor& d) {
    const int baseDepth = d.intField(3);
    const bool replace = d.field(4) == "1";
    std::vector<std::string> values;
    while (auto value = g.getStringParameter(d.objectname + std::to_string(values.size())))
        values.push_back(std::move(*value));
    if (values.empty()) return;

    // The first use of every plain file name not yet cached is loaded ahead; anything else takes
    // the one-by-one road below, which also logs a name that is not plain where it is met.
    std::map<std::string, std::size_t> ahead;
    std::vector<std::string> paths;
    for (const std::string& value : values) {
        std::string key(flash::Util::trim(value));
        if (tables.images.get(key) || ahead.count(key) || !kvutil::isBareFileName(key)) continue;
        ahead.emplace(key, paths.size());
        paths.push_back(g.datafilefolder + key);
    }
    std::optional<float> quality;
    std::exception_ptr qualityError;
    try {
        quality = qualityOf(d);
    } catch (...) {
        qualityError = std::current_exception();
    }
    std::vector<loadedimage> loaded = loadAll(paths, quality, paths.empty() ? nullptr : g.spillFile());

    std::shared_ptr<flash::Frame> frame;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& value = values[i];
        const std::string name = d.objectname + std::to_string(i);
        if (!frame) frame = imageFrame(d);
        const auto clip =
            newClip(*frame, static_cast<std::int64_t>(baseDepth) + static_cast<std::int64_t>(i), replace, name);
        log("log : Found multiple images : " + value);
        const std::string key(flash::Util::trim(value));
        std::shared_ptr<flash::Bitmap> bitmap;
        if (const auto* cached = tables.images.get(key)) {
            bitmap = *cached;
        } else {
            // A file loaded ahead is used once: a later use of a name whose load failed loads again.
            loadedimage* early = nullptr;
            if (auto at = ahead.find(key); at != ahead.end()) {
                early = &loaded[at->second];
                ahead.erase(at);
            }
            try {
                if (early && early->loadError) std::rethrow_exception(early->loadError);
                bitmap = early ? early->bitmap : loadBitmap(key);
                if (auto jpeg = std::dynamic_pointer_cast<flash::JPEGBitmap>(bitmap)) {
                    if (qualityError) std::rethrow_exception(qualityError);
                    log("log : compressionratio :" + floatText(*quality));
                    if (!early)
                        jpeg->processImage(*quality);
                    else if (early->processError)
                        std::rethrow_exception(early->processError);
                    log("log : processed image...");
                }
                if (!early)
                    if (auto* spill = g.spillFile()) bitmap->spill(*spill);
                std::string entries;
                for (const auto& [k, v] : tables.images) entries += (entries.empty() ? "" : ", ") + k;
                log("log : putting image to cache{" + entries + "} : " + value);
                tables.images.put(key, bitmap);
            } catch (const std::exception& e) {
                log("log : Error loading image : " + value);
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

    exportFromFirstFrame(mp3, d.objectname);
}

void kvdescriptorpasses::exportFromFirstFrame(const std::shared_ptr<flash::FlashDef>& def, const std::string& name) {
    const auto& main = c.movie->getMainScript();
    if (!main) return;
    const std::shared_ptr<flash::Frame> first = main->getFrameCount() > 0 ? main->getFrameAt(0) : main->newFrame();
    const std::string exported = c.templateText(name);
    bool found = false;
    for (const auto& object : *first) {
        auto assets = std::dynamic_pointer_cast<flash::ExportAssets>(object);
        if (!assets) continue;
        found = true;
        if (!assets->defs) assets->defs.emplace();
        if (!assets->names) assets->names.emplace();
        assets->defs->addElement(def);
        assets->names->addElement(exported);
    }
    if (found) return;
    auto assets = std::make_shared<flash::ExportAssets>();
    assets->defs.emplace();
    assets->names.emplace();
    assets->defs->addElement(def);
    assets->names->addElement(exported);
    first->addFlashObject(assets);
}
