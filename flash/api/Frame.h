#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/CXForm.h"
#include "flash/api/Matrix.h"
#include "flash/util/MovieArena.h"
#include "flash/util/QEVector.h"

namespace flash {

class Context;
class DepsCollector;
class FlashDef;
class FlashFile;
class FlashObject;
class FontsCollector;
class Instance;
class RemoveObject;
class Script;

// The list of a frame's objects: in the reader's arena for a frame read from a movie (one
// allocation less per frame), on the heap otherwise.
using FrameObjects = QEVector<std::shared_ptr<FlashObject>, ArenaOrHeapAllocator<std::shared_ptr<FlashObject>>>;

// One frame: its objects in tag order and an optional label.
class Frame : public FrameObjects {
public:
    Frame() = default;
    // A new frame holding the same objects.
    explicit Frame(const QEVector<std::shared_ptr<FlashObject>>& v) : FrameObjects(v.size() + 1) {
        for (const auto& o : v) objects.push_back(o);
    }
    // Takes the objects, leaving v empty with its capacity; sized like a copy, its list made by
    // `alloc`. The reader hands each frame over this way, saving a reference count round trip
    // per object.
    Frame(QEVector<std::shared_ptr<FlashObject>>&& v, const ArenaOrHeapAllocator<std::shared_ptr<FlashObject>>& alloc)
        : FrameObjects(v.size() + 1, alloc) {
        for (auto& o : v) objects.push_back(std::move(o));
        v.reset();
    }

    void addFlashObject(std::shared_ptr<FlashObject> o) { addElement(std::move(o)); }
    std::shared_ptr<Instance> addInstance(std::shared_ptr<FlashDef> def, int depth, std::optional<Matrix> m,
                                          std::optional<CXForm> cx);
    std::shared_ptr<RemoveObject> removeInstance(int depth);
    const std::shared_ptr<FlashObject>& getFlashObjectAt(int i) const { return elementAt(i); }

    const std::optional<std::string>& getName() const { return name; }
    void setName(std::optional<std::string> label) { name = std::move(label); }

    void write(FlashOutput& fob) override;
    // A frame's tags from its parts: the label, the objects, ShowFrame.
    template <class List>
    static void write(FlashOutput& fob, const std::optional<std::string>& label, const List& objects) {
        writeLabel(fob, label);
        for (const auto& o : objects)
            if (o) o->write(fob);
        writeShowFrame(fob);
    }
    void generate(FlashOutput& fob, DepsCollector& dc);
    void collectDeps(DepsCollector& dc);
    void collectFonts(FontsCollector& fc);
    void apply(Context& c);
    bool isConstant();

    // Template processing: runs the commands of this frame's placements (a failing one is
    // replaced by an error sprite), then processes the sprites placed here not processed yet.
    void doCommand(FlashFile& file, Context& context, Script& parent, int frameIndex);
    void process(FlashFile& file, Context& context);

private:
    static void writeLabel(FlashOutput& fob, const std::optional<std::string>& label);
    static void writeShowFrame(FlashOutput& fob);

    std::optional<std::string> name;
};

}  // namespace flash
