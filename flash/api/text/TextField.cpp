/*
 * Reads, edits and writes DefineEditText tags for editable text boxes. parse reads the id, bounds
 * and flag word, then only the optional fields whose bits are set, in the same order write emits
 * them, resolving the font id through the parser's definitions. The setters keep each presence bit
 * in step with its value, and write derives the flag word again from the values actually held, so
 * every announced field is written. collectFonts and collectDeps report the font only when its bit
 * is set and a font is held.
 */
#include "flash/api/text/TextField.h"

#include <ostream>

#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {

// Texts up to this many characters leave the tag short enough for the two-byte header.
constexpr size_t kShortHeaderTextLimit = 22;
constexpr int kShortTagLimit = 0x3F;

// Resolves a font id against the definitions already read: no definition gives undefinedCharacter,
// and a definition that is not a FontDef gives wrongCharacter, both naming the tag and the id.
std::shared_ptr<Font> fontOf(Parser& p, int id) {
    auto def = p.getDefs().get(id);
    if (!def) throw QEException("undefinedCharacter", QEException::Parameters{"DefineEditText", std::to_string(id)});
    auto fd = std::dynamic_pointer_cast<FontDef>(def);
    if (!fd) throw QEException("wrongCharacter", QEException::Parameters{"DefineEditText", std::to_string(id), "font"});
    return fd->getFont();
}

}  // namespace

TextField::TextField(std::optional<std::string> text, std::string name, std::shared_ptr<Font> f, int h,
                     std::optional<AlphaColor> c)
    : font(std::move(f)), height(h), color(std::move(c)), varName(std::move(name)), initText(std::move(text)) {
    // Plain assignment, as flags starts at 0; the max length and layout bits stay clear until
    // their setters run.
    if (font) flags = HAS_FONT;
    if (color) flags |= HAS_COLOR;
    if (initText) flags |= HAS_TEXT;
}

std::shared_ptr<TextField> TextField::parse(Parser& p) {
    auto field = std::make_shared<TextField>();
    field->id = p.getUWord();
    field->bounds = Rect::parse(p);
    // The flag word is read after the bit reader is reset following the packed rectangle.
    p.initBits();
    field->flags = p.getUWord();
    if (field->flags & HAS_FONT) {
        field->font = fontOf(p, p.getUWord());
        field->height = p.getUWord();
    }
    if (field->flags & HAS_COLOR) field->color = AlphaColor::parseRGBA(p);
    if (field->flags & HAS_MAX_LENGTH) field->maxlength = p.getUWord();
    if (field->flags & HAS_LAYOUT) {
        field->align = p.getUByte();
        field->leftmargin = p.getUWord();
        field->rightmargin = p.getUWord();
        field->indent = p.getUWord();
        field->leading = p.getUWord();
    }
    // The variable name is read unconditionally; only the initial text depends on a flag.
    field->varName = p.getString();
    if (field->flags & HAS_TEXT) field->initText = p.getString();
    return field;
}

void TextField::setFont(std::shared_ptr<Font> f, int h) {
    font = std::move(f);
    height = h;
    // A null font clears HAS_FONT, but the height is still stored.
    flags = font ? flags | HAS_FONT : flags & ~HAS_FONT;
}

void TextField::setColor(std::optional<AlphaColor> c) {
    color = std::move(c);
    flags = color ? flags | HAS_COLOR : flags & ~HAS_COLOR;
}

void TextField::setInitText(std::optional<std::string> text) {
    initText = std::move(text);
    flags = initText ? flags | HAS_TEXT : flags & ~HAS_TEXT;
}

void TextField::setLayout(int a, int left, int right, int ind, int lead) {
    align = a;
    leftmargin = left;
    rightmargin = right;
    indent = ind;
    leading = lead;
    flags |= HAS_LAYOUT;
}

void TextField::setMaxLength(int n) {
    maxlength = n;
    flags |= HAS_MAX_LENGTH;
}

bool TextField::_isConstant() { return !hasVar(varName) && !hasVar(initText); }

void TextField::apply(Context& ctx) {
    varName = ctx.apply(varName);
    initText = ctx.apply(initText);
}

void TextField::collectFonts(FontsCollector& fc) {
    if (!(flags & HAS_FONT) || !font) return;
    auto entry = fc.addFont(font, nullptr);
    if (flags & USE_OUTLINES) entry->setWriteLayout(true);
}

void TextField::collectDeps(DepsCollector& dc) {
    if ((flags & HAS_FONT) && font) dc.addDep(*font);
}

// Masks to 16 bits and drops the presence bits whose value is missing; HAS_MAX_LENGTH and
// HAS_LAYOUT pass through, as their fields always hold a value, zero by default.
int TextField::writtenFlags() const {
    int f = flags & 0xFFFF;
    if (!font) f &= ~HAS_FONT;
    if (!color) f &= ~HAS_COLOR;
    if (!initText) f &= ~HAS_TEXT;
    return f;
}

void TextField::write(FlashOutput& fob) {
    const int f = writtenFlags();
    // The body goes into a sub-output first: the header form depends on its length, and a body
    // of 63 bytes or more needs the long form even when its texts are short.
    FlashOutput body(fob, 64);
    body.writeDefID(*this);
    bounds.write(static_cast<FlashBuffer&>(body));
    body.writeWord(f);
    if (f & HAS_FONT) {
        body.writeDefID(*font);
        body.writeWord(height);
    }
    if (f & HAS_COLOR) color->writeRGBA(body);
    if (f & HAS_MAX_LENGTH) body.writeWord(maxlength);
    if (f & HAS_LAYOUT) {
        body.writeByte(align);
        body.writeWord(leftmargin);
        body.writeWord(rightmargin);
        body.writeWord(indent);
        body.writeWord(leading);
    }
    body.writeStringZ(varName);
    // Counts the characters of both strings, without terminators: a one-character name with a
    // 25-character text gives 26, over the limit of 22, so the long header is used even for a
    // small body.
    size_t n = varName.size();
    if (f & HAS_TEXT) {
        body.writeStringZ(*initText);
        n += initText->size();
    }
    if (n > kShortHeaderTextLimit || body.getSize() >= kShortTagLimit) {
        fob.writeLongTag(TAG_DEFINE_EDIT_TEXT, body.getSize());
    } else {
        fob.writeTag(TAG_DEFINE_EDIT_TEXT, body.getSize());
    }
    fob.writeFOB(body);
}

void TextField::printContent(std::ostream& out, const std::string& ind) const {
    out << ind << "TextField var=" << varName << " flags=" << flags << " text=" << initText.value_or("null") << "\n";
}

}  // namespace flash
