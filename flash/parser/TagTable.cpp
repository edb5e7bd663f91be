// The reader's tag table and the timeline loop (Script::parse). A tag class that learns to read
// its tag replaces the reader in its row.
#include <algorithm>
#include <array>
#include <typeinfo>

#include "flash/api/CacheAsBitmap.h"
#include "flash/api/ExportAssets.h"
#include "flash/api/FlashFile.h"
#include "flash/api/FreeCharacter.h"
#include "flash/api/ImportAssets.h"
#include "flash/api/Instance.h"
#include "flash/api/QTMovie.h"
#include "flash/api/RemoveObject.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/api/TagCode.h"
#include "flash/api/action/DoAction.h"
#include "flash/api/button/Button.h"
#include "flash/api/button/ButtonCXForm.h"
#include "flash/api/button/ButtonSound.h"
#include "flash/api/text/FontDef.h"
#include "flash/commands/GenericCommand.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextField.h"
#include "flash/api/image/JPEGBitmap.h"
#include "flash/api/image/LLBitmap.h"
#include "flash/api/shape/LazyShape.h"
#include "flash/api/sound/LazySound.h"
#include "flash/api/sound/SoundStreamBlock.h"
#include "flash/api/sound/SoundStreamHead.h"
#include "flash/api/sound/StartSound.h"
#include "flash/log/Log.h"
#include "flash/parser/KeptDef.h"
#include "flash/parser/KeptFrames.h"
#include "flash/parser/KeptObject.h"
#include "flash/parser/Parser.h"
#include "flash/parser/Tag.h"
#include "flash/parser/UnparsedTag.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

// The script's own lists: its accessors would read frames kept as bytes, and this is that reading.
TimelineReader::TimelineReader(Parser& p, Script& script)
    : p(p), script(script), frames(script.timeline), pending(script.zero_frame) {}

void TimelineReader::addDef(const std::shared_ptr<FlashDef>& d) { p.addDef(d); }

namespace {

// --- readers shared by several rows

template <KeptBody::IdFinder finder>
void keptDef(TimelineReader& r) {
    r.addDef(std::make_shared<KeptDef>(r.p, finder));
}

template <KeptBody::IdFinder finder>
void keptObject(TimelineReader& r) {
    r.addObject(std::make_shared<KeptObject>(r.p, finder));
}

// Tags without meaning for a movie being made (protection, serial number, debugger password).
void dropped(TimelineReader& r) { r.p.skipRest(); }

// The definition a tag completes or names by its first word; it must exist and be one of the
// given tag codes.
template <int... codes>
std::shared_ptr<FlashDef> namedDef(TimelineReader& r, const char* kind) {
    int id = r.p.getUWord();
    auto def = r.p.getDefs().get(id);
    std::string tag(Tag::tagName(r.p.getTagCode()));
    if (!def) throw QEException("undefinedCharacter", QEException::Parameters{tag, std::to_string(id)});
    if constexpr (sizeof...(codes) > 0) {
        int code = def->getTag();
        if (((code != codes) && ...)) {
            throw QEException("wrongCharacter", QEException::Parameters{tag, std::to_string(id), kind});
        }
    }
    return def;
}

// A tag that completes a definition kept as bytes (button sound, button colour transform). With
// refCode, every definition the tag names must exist and have that tag code: a button sound
// naming anything but a sound could lead the writer to a definition whose fonts no one
// collected, or back to the button. Such references are held strongly: a sound names nothing.
template <KeptBody::IdFinder finder, int... codes>
void attachToKept(TimelineReader& r, const char* kind, int refCode = -1, const char* refKind = "") {
    auto def = namedDef<codes...>(r, kind);
    auto kept = std::dynamic_pointer_cast<KeptDef>(def);
    if (!kept) {
        throw QEException("wrongCharacter", QEException::Parameters{std::string(Tag::tagName(r.p.getTagCode())),
                                                                    std::to_string(def->getID()), kind});
    }
    KeptBody body(r.p, finder, refCode < 0);
    for (const KeptBody::Ref& ref : body.getRefs()) {
        auto named = ref.get();
        if (refCode >= 0 && !named) {
            throw QEException(
                "undefinedCharacter",
                QEException::Parameters{std::string(Tag::tagName(r.p.getTagCode())),
                                        std::to_string(body.getBody()[static_cast<size_t>(ref.offset)] |
                                                       body.getBody()[static_cast<size_t>(ref.offset) + 1] << 8)});
        }
        if (refCode >= 0 && named->getTag() != refCode) {
            throw QEException("wrongCharacter", QEException::Parameters{std::string(Tag::tagName(r.p.getTagCode())),
                                                                        std::to_string(named->getID()), refKind});
        }
    }
    kept->attach(std::move(body));
}

// --- one reader per row that needs its own

void readEnd(TimelineReader& r) { r.ended = true; }

void readShowFrame(TimelineReader& r) {
    auto frame = r.p.make<Frame>(std::move(r.objects()), r.p.listAllocator<std::shared_ptr<FlashObject>>());
    frame->setName(std::move(r.label));
    r.label.reset();
    r.frames.addElement(std::move(frame));
}

void readPlaceObject(TimelineReader& r) { r.addObject(Instance::parse(r.p)); }
void readPlaceObject2(TimelineReader& r) { r.addObject(Instance::parse2(r.p)); }
// Only the request to cache a clip, as our templates carry it; any other form stays unknown.
void readPlaceObject3(TimelineReader& r) {
    if (auto hint = CacheAsBitmap::parse(r.p)) {
        r.addObject(std::move(hint));
    } else {
        Tag::readUnknown(r);
    }
}
void readRemoveObject(TimelineReader& r) { r.addObject(RemoveObject::parse(r.p)); }
void readRemoveObject2(TimelineReader& r) { r.addObject(RemoveObject::parse2(r.p)); }
void readFreeCharacter(TimelineReader& r) { r.addObject(FreeCharacter::parse(r.p)); }
void readBackground(TimelineReader& r) { r.script.setBackgroundColor(SetBackgroundColor::parse(r.p)); }
void readMovie(TimelineReader& r) { r.addDef(QTMovie::parse(r.p)); }
void readSprite(TimelineReader& r) { r.addDef(Script::parse(r.p, false)); }
void readExportAssets(TimelineReader& r) { r.addObject(ExportAssets::parse(r.p)); }
void readImportAssets(TimelineReader& r) { r.addObject(ImportAssets::parse(r.p)); }
void readDoAction(TimelineReader& r) { r.addObject(DoAction::parse(r.p)); }
void readShape(TimelineReader& r) { r.addDef(LazyShape::parse(r.p)); }
void readMorphShape(TimelineReader& r) { r.addDef(LazyMorphShape::parse(r.p)); }
void readFrameLabel(TimelineReader& r) { r.label = r.p.getString(); }
// The marker's body holds nothing the library uses.
void readTemplateMarker(TimelineReader& r) {
    r.p.getFile().setTemplate(true);
    r.p.skipRest();
}

void readFont(TimelineReader& r) { r.addDef(FontDef::parse(r.p)); }
void readFont2(TimelineReader& r) { r.addDef(FontDef::parse2(r.p)); }
void readFontInfo(TimelineReader& r) { FontDef::parseInfo(r.p); }
void readExternalFont(TimelineReader& r) {
    if (auto def = FontDef::parse3(r.p)) r.addDef(def);
}
void readButton(TimelineReader& r) { r.addDef(Button::parse(r.p)); }
// A button whose records carry filters or a blend mode is kept as its bytes.
void readButton2(TimelineReader& r) {
    if (auto button = Button2::parse2(r.p)) {
        r.addDef(button);
    } else {
        keptDef<keptids::button2>(r);
    }
}
// Whether the tag completes a button kept as its bytes (the cursor stays where it was).
bool completesKeptButton(TimelineReader& r) {
    if (r.p.bytesLeft() < 2) return false;
    const int pos = r.p.getPos();
    const bool kept = std::dynamic_pointer_cast<KeptDef>(r.p.getDefs().get(r.p.getUWord())) != nullptr;
    r.p.setPos(pos);
    return kept;
}
void readButtonSound(TimelineReader& r) {
    if (completesKeptButton(r)) {
        attachToKept<keptids::buttonSound, TAG_DEFINE_BUTTON2>(r, "button", TAG_DEFINE_SOUND, "sound");
    } else {
        ButtonSound::parse(r.p);
    }
}
void readButtonCXForm(TimelineReader& r) {
    if (completesKeptButton(r)) {
        attachToKept<keptids::none, TAG_DEFINE_BUTTON2>(r, "button");
    } else {
        ButtonCXForm::parse(r.p);
    }
}
void readJPEGBitmap(TimelineReader& r) { r.addDef(JPEGBitmap::parse(r.p)); }
void readJPEGTables(TimelineReader& r) { JPEGBitmap::parseJPegTables(r.p); }
void readLLBitmap(TimelineReader& r) { r.addDef(LLBitmap::parse(r.p)); }
void readSound(TimelineReader& r) { r.addDef(LazySound::parse(r.p)); }
void readStartSound(TimelineReader& r) {
    if (auto start = StartSound::parse(r.p); start->def) r.addObject(std::move(start));
}
void readSoundStreamHead(TimelineReader& r) { r.addObject(SoundStreamHead::parse(r.p)); }
void readSoundStreamBlock(TimelineReader& r) { r.addObject(SoundStreamBlock::parse(r.p)); }
void readText(TimelineReader& r) { r.addDef(Text::parse(r.p, false)); }
void readText2(TimelineReader& r) { r.addDef(Text::parse(r.p, true)); }
void readEditText(TimelineReader& r) { r.addDef(TextField::parse(r.p)); }
// GeneratorText completes a template's text definition with its runs.
void readGeneratorText(TimelineReader& r) {
    auto def = namedDef<TAG_DEFINE_TEXT, TAG_DEFINE_TEXT2>(r, "template text");
    auto text = std::dynamic_pointer_cast<Text>(def);
    if (!text) {
        throw QEException("wrongCharacter",
                          QEException::Parameters{"GeneratorText", std::to_string(def->getID()), "template text"});
    }
    text->parseGenText(r.p);
}

// NameCharacter: the definition gets the name and enters the movie's library under it.
void readNameCharacter(TimelineReader& r) {
    auto def = namedDef<>(r, "");
    std::string name = r.p.getString();
    def->setName(name);
    r.p.addDefToLibrary(name, def);
}

// A command of the whole timeline goes to the script; any other belongs to the placement just
// before it, and without one it is logged and dropped.
void readTemplateCommand(TimelineReader& r) {
    auto cmd = GenericCommand::parse(r.p);
    if (!cmd) return;
    if (cmd->getType() & GenericCommand::kGlobal) {
        r.script.addGlobalCommand(cmd);
        return;
    }
    auto& objects = r.objects();
    auto inst =
        objects.size() > 0 ? std::dynamic_pointer_cast<Instance>(objects.elementAt(objects.size() - 1)) : nullptr;
    if (!inst) {
        Log::log("genCmd1", cmd->getCommandName());
        return;
    }
    cmd->setInstance(inst);
    inst->setCommand(cmd);
}

// A row names its code so that the build can check that it sits at that code.
struct Row {
    int code;
    const char* name;
    TagReader read;
};

constexpr Row unknown(int code) { return {code, "Unknown", &Tag::readUnknown}; }

constexpr std::array<Row, Tag::kCount> kTags{{
    {TAG_END, "End", readEnd},
    {TAG_SHOW_FRAME, "ShowFrame", readShowFrame},
    {TAG_DEFINE_SHAPE, "DefineShape", readShape},
    {TAG_FREE_CHARACTER, "FreeCharacter", readFreeCharacter},
    {TAG_PLACE_OBJECT, "PlaceObject", readPlaceObject},
    {TAG_REMOVE_OBJECT, "RemoveObject", readRemoveObject},
    {TAG_DEFINE_BITS, "DefineBits", readJPEGBitmap},
    {TAG_DEFINE_BUTTON, "DefineButton", readButton},
    {TAG_JPEG_TABLES, "JPEGTables", readJPEGTables},
    {TAG_SET_BACKGROUND_COLOR, "SetBackgroundColor", readBackground},
    {TAG_DEFINE_FONT, "DefineFont", readFont},
    {TAG_DEFINE_TEXT, "DefineText", readText},
    {TAG_DO_ACTION, "DoAction", readDoAction},
    {TAG_DEFINE_FONT_INFO, "DefineFontInfo", readFontInfo},
    {TAG_DEFINE_SOUND, "DefineSound", readSound},
    {TAG_START_SOUND, "StartSound", readStartSound},
    unknown(16),
    {TAG_DEFINE_BUTTON_SOUND, "DefineButtonSound", readButtonSound},
    {TAG_SOUND_STREAM_HEAD, "SoundStreamHead", readSoundStreamHead},
    {TAG_SOUND_STREAM_BLOCK, "SoundStreamBlock", readSoundStreamBlock},
    {TAG_DEFINE_BITS_LOSSLESS, "DefineBitsLossLess", readLLBitmap},
    {TAG_DEFINE_BITS_JPEG2, "DefineBitsJPEG", readJPEGBitmap},
    {TAG_DEFINE_SHAPE2, "DefineShape2", readShape},
    {TAG_DEFINE_BUTTON_CXFORM, "DefineButtonCXForm", readButtonCXForm},
    {TAG_PROTECT, "Protect", dropped},
    unknown(25),
    {TAG_PLACE_OBJECT2, "PlaceObject2", readPlaceObject2},
    unknown(27),
    {TAG_REMOVE_OBJECT2, "RemoveObject2", readRemoveObject2},
    unknown(29),
    unknown(30),
    unknown(31),
    {TAG_DEFINE_SHAPE3, "DefineShape3", readShape},
    {TAG_DEFINE_TEXT2, "DefineText2", readText2},
    {TAG_DEFINE_BUTTON2, "DefineButton2", readButton2},
    {TAG_DEFINE_BITS_JPEG3, "DefineBitsJPEG3", readJPEGBitmap},
    {TAG_DEFINE_BITS_LOSSLESS2, "DefineBitsLossLess2", readLLBitmap},
    {TAG_DEFINE_EDIT_TEXT, "DefineEditText", readEditText},
    {TAG_DEFINE_MOVIE, "DefineMovie", readMovie},
    {TAG_DEFINE_SPRITE, "DefineSprite", readSprite},
    {TAG_NAME_CHARACTER, "NameCharacter", readNameCharacter},
    {TAG_SERIAL_NUMBER, "SerialNumber", dropped},
    {TAG_GENERATOR_TEXT, "GeneratorText", readGeneratorText},
    {TAG_FRAME_LABEL, "FrameLabel", readFrameLabel},
    unknown(44),
    {TAG_SOUND_STREAM_HEAD2, "SoundStreamHead2", readSoundStreamHead},
    {TAG_DEFINE_MORPH_SHAPE, "DefineMorphShape", readMorphShape},
    unknown(47),
    {TAG_DEFINE_FONT2, "DefineFont2", readFont2},
    {TAG_TEMPLATE_COMMAND, "TemplateCommand", readTemplateCommand},
    unknown(50),
    {TAG_FLASH_GENERATOR, "FlashGenerator", readTemplateMarker},
    {TAG_EXTERNAL_FONT, "ExternalFont", readExternalFont},
    unknown(53),
    unknown(54),
    unknown(55),
    {TAG_EXPORT_ASSETS, "ExportAssets", readExportAssets},
    {TAG_IMPORT_ASSETS, "ImportAssets", readImportAssets},
    {TAG_ENABLE_DEBUGGER, "EnableDebugger", dropped},
    unknown(59),
    unknown(60),
    unknown(61),
    unknown(62),
    unknown(63),
    unknown(64),
    unknown(65),
    unknown(66),
    unknown(67),
    unknown(68),
    unknown(69),
    {TAG_PLACE_OBJECT3, "PlaceObject3", readPlaceObject3},
}};

constexpr bool everyRowAtItsCode() {
    for (size_t i = 0; i < kTags.size(); ++i) {
        if (kTags[i].code != static_cast<int>(i)) return false;
    }
    return true;
}
static_assert(everyRowAtItsCode(), "a row of the tag table is not at its tag code");
static_assert(Tag::kCount == TAG_PLACE_OBJECT3 + 1, "the tag table ends at the last code it knows");

constexpr Row kUnknown = unknown(-1);

}  // namespace

const std::shared_ptr<FixedTag> Tag::END_TAG = std::make_shared<FixedTag>(TAG_END);
const std::shared_ptr<FixedTag> Tag::SHOWFRAME_TAG = std::make_shared<FixedTag>(TAG_SHOW_FRAME);
const std::shared_ptr<FixedTag> Tag::PROTECT_TAG = std::make_shared<FixedTag>(TAG_PROTECT);

std::string_view Tag::tagName(int code) {
    return code >= 0 && code < kCount ? kTags[static_cast<size_t>(code)].name : kUnknown.name;
}

TagReader Tag::reader(int code) {
    return code >= 0 && code < kCount ? kTags[static_cast<size_t>(code)].read : kUnknown.read;
}

void Tag::readUnknown(TimelineReader& r) {
    Log::log("unknownTag", Util::b2h(r.p.getTagCode() & 0xFF));
    r.addObject(r.p.newUnknownTag());
    r.p.skipRest();
}

int Script::readFrames(Parser& p, bool isMain) {
    TimelineReader r(p, *this);
    int height = 0;
    while (!r.ended) {
        const int code = p.getTag();
        p.readTag([&] { Tag::reader(code)(r); });
        if (!isMain && (code == TAG_PLACE_OBJECT || code == TAG_PLACE_OBJECT2))
            height = std::max(height, r.placedHeight());
    }
    return height;
}

int TimelineReader::placedHeight() const {
    if (pending.size() == 0) return 0;
    // An exact type test: a dynamic_cast per placement shows in the time of large movies.
    FlashObject* last = pending.elementAt(pending.size() - 1).get();
    if (!last || typeid(*last) != typeid(Instance)) return 0;
    return p.heightOf(static_cast<Instance*>(last)->def.get());
}

std::shared_ptr<Script> Script::parse(Parser& p, bool isMain) {
    std::optional<Parser::NestingGuard> nesting;
    if (!isMain) nesting.emplace(p);
    int id = isMain ? -1 : p.getUWord();
    int frameCount = p.getUWord();
    // Each frame takes at least its two-byte ShowFrame: a count beyond that is not reserved.
    int capacity = std::min(frameCount, p.bytesLeft() / 2);
    auto script = p.make<Script>(id, capacity);
    int height = 0;
    // Only sprites of the main timeline are held as bytes: the frames of one inside another are
    // read while the outer one's objects are still being made. A template's are not: processing
    // it reads every sprite it places. Nor are small ones. Frames that cannot be held are read
    // again from their start, as objects.
    const bool mayHold =
        !isMain && p.spriteDepth() == 1 && !p.getFile().isTemplate() && p.bytesLeft() >= KeptFrames::kMinBytes;
    if (!mayHold || !script->readKept(p, height)) height = script->readFrames(p, isMain);
    if (!isMain) p.setHeight(script.get(), height + 1);
    return script;
}

}  // namespace flash
