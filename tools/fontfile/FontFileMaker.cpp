/*
 * Reads the first font of a converted font file and builds a movie with one frame that places one
 * static text per font, each showing the font's name in that font. The texts are stacked at depths
 * 1, 2, 3 and so on, kLineStep apart. toMovie writes the header, frame count and timeline itself
 * so that every collected font can be marked to write its layout before the timeline is generated.
 */
#include "FontFileMaker.h"

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Script.h"
#include "flash/api/TagCode.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/api/text/Text.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/parser/MovieHeader.h"

namespace {

constexpr int kHeight = 12 * 20;    // 12 points
// Twips are twentieths of a pixel, so 20 * 20 is 400 twips.
constexpr int kLineStep = 20 * 20;  // one placement every 20 pixels
constexpr int kWidth = 550 * 20;

}  // namespace

std::shared_ptr<flash::Font> FontFileMaker::readFont(const std::string& path) {
    auto file = flash::FlashFile::parse(path);
    // Only the first font definition counts; any later ones in the file are ignored.
    for (const auto& def : file->definitions()) {
        if (auto fd = std::dynamic_pointer_cast<flash::FontDef>(def)) return fd->getFont();
    }
    throw Error(path + " holds no font");
}

std::vector<std::uint8_t> FontFileMaker::toMovie(const std::vector<std::shared_ptr<flash::Font>>& fonts) {
    flash::Script main(1);
    auto frame = main.newFrame();
    for (size_t i = 0; i < fonts.size(); ++i) {
        auto text = flash::Text::newText();
        text->addTextItem(std::make_shared<flash::TextItem>(
            fonts[i]->fontName, fonts[i], kHeight, std::make_shared<flash::AlphaColor>(flash::AlphaColor::black)));
        text->setBounds(flash::Rect(0, 0, kWidth, kHeight));
        flash::Matrix m;
        // Text i lies at y = i * 400 twips and depth i + 1, so three fonts sit at 0, 20 and 40
        // pixels.
        m.setTranslateY(static_cast<int>(i) * kLineStep);
        frame->addInstance(text, static_cast<int>(i) + 1, m, std::nullopt);
    }

    flash::FlashOutput out(4096);
    // The stage is kWidth by 8000 twips (550 by 400 pixels). 12 << 8 is 12 written in units of
    // 1/256.
    flash::MovieHeader::write(out, 6, flash::Rect(0, 0, kWidth, 8000), 12 << 8);
    out.writeWord(main.getFrameCount());
    // As the movie writer does, but every font whole: the generator's texts may use any glyph.
    flash::FontsCollector fc;
    main.collectFonts(fc);
    // The layout flag must be set before generate, which writes the font definitions as the
    // timeline first needs them.
    for (const auto& fd : fc.getFonts()) fd->setWriteLayout(true);
    flash::DepsCollector dc(fc);
    main.getTimeline().generate(out, dc);
    out.writeTag(flash::TAG_END, 0);
    flash::MovieHeader::finish(out);
    return out.toBytes();
}
