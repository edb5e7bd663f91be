// Template processing of a movie: commands run, nested sprites are processed, and every object
// substitutes its texts. The steps live together here because each one hands over to the next.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/Timeline.h"
#include "flash/api/shape/FillStyle.h"
#include "flash/api/shape/LineStyle.h"
#include "flash/api/shape/Shape.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextItem.h"
#include "flash/commands/GenericCommand.h"
#include "flash/log/Log.h"
#include "flash/util/Context.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {

// Counts one level of processing for as long as it runs, also when it ends by an exception, so
// a failed pass leaves the file ready for the next one.
class NestingLevel {
public:
    explicit NestingLevel(FlashFile& file) : file(file) {
        int n = file.getProcessCount() + 1;
        if (n >= FlashFile::kMaxProcessNesting) throw QEException("infiniteLoop");
        file.setProcessCount(n);
    }
    ~NestingLevel() { file.setProcessCount(file.getProcessCount() - 1); }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    FlashFile& file;
};

void logCommandFailure(FlashFile& file, const Script& script, int frameNumber, const GenericCommand& cmd) {
    Log::log(QEException(std::current_exception(), "errDoCmd",
                         QEException::Parameters{file.getFullName(), script.getName().value_or(""),
                                                 std::to_string(frameNumber), cmd.getCommandName()}));
}

// A grey box in place of the placement whose command failed, with the command's name and the
// failure's text when the default symbol file offers the font for it. The sprite is born
// processed: nothing in it is a template, and the failure text must not be substituted.
std::shared_ptr<Script> makeErrorSprite(FlashFile& file, const GenericCommand& cmd, const std::exception& e) {
    auto sprite = std::make_shared<Script>(1);
    auto frame = sprite->newFrame();

    auto box = std::make_shared<Shape>();
    box->setLineStyle(std::make_shared<LineStyle>(20, AlphaColor::black));
    box->setFillStyle0(FillStyle::newSolid(AlphaColor(150, 150, 150, 150)));
    Rect r(-1024, -1024, 1024, 1024);
    box->rectangle(r);
    box->setBounds(r);
    frame->addInstance(box, 1, Matrix(), std::nullopt);

    std::shared_ptr<Font> font;
    if (auto symbols = file.getDefaultSymbolFile()) font = symbols->getFont("Arial");
    // The font belongs to a movie the media cache shares with later generations: the text draws
    // with a copy. A font without a space glyph could not stand in for the characters it lacks.
    if (font && font->getIndex(' ') >= 0) {
        const auto* qe = dynamic_cast<const QEException*>(&e);
        std::string message = cmd.getCommandName() + " : " + (qe ? qe->getMessage() : std::string(e.what()));
        auto text = Text::newText();
        text->addTextItem(std::make_shared<TextItem>(std::move(message), font->copy(), 160,
                                                     std::make_shared<AlphaColor>(AlphaColor::black)));
        text->setBounds(r);
        Matrix m;
        m.translate(-1024, -1024);
        frame->addInstance(text, 2, m, std::nullopt);
    }

    sprite->setIsProcessed(true);
    return sprite;
}

}  // namespace

FlashFile& FlashFile::processFile(Context* c) {
    if (!isTemplate() || !getMainScript()) return *this;
    StandardContext fileContext(c);
    processScript(*getMainScript(), &fileContext);
    return *this;
}

Script& FlashFile::processScript(Script& s, Context* c) {
    NestingLevel level(*this);
    // The outermost call starts the pass; nested calls take part in it through their context.
    std::optional<ProcessingPass> pass;
    std::optional<StandardContext> own;
    if (!c || !c->findPass()) {
        own.emplace(c);
        own->setPass(&pass.emplace());
        c = &*own;
    }
    s.process(*this, *c);
    s.setIsProcessed(true);
    return s;
}

void Script::process(FlashFile& file, Context& c) {
    open();
    if (gl_commands && gl_commands->size() > 0) {
        FakeContext fake(&c);
        // By index: a command may add further global commands, which then run as well.
        for (int i = 0; i < gl_commands->size(); ++i) {
            std::shared_ptr<GenericCommand> cmd = gl_commands->elementAt(i);
            if (!cmd) continue;
            try {
                cmd->doCommand(file, fake, *this, 0);
            } catch (const std::exception&) {
                logCommandFailure(file, *this, 0, *cmd);
            }
        }
    }
    StandardContext processing(&c);
    timeline.doCommand(file, processing, *this);
    timeline.process(file, processing);
    apply(processing);
}

void Timeline::doCommand(FlashFile& file, Context& context, Script& parent) {
    for (int i = 0; i < size(); ++i) {
        if (std::shared_ptr<Frame> f = elementAt(i)) f->doCommand(file, context, parent, i);
    }
}

void Timeline::process(FlashFile& file, Context& context) {
    for (int i = 0; i < size(); ++i) {
        if (std::shared_ptr<Frame> f = elementAt(i)) f->process(file, context);
    }
}

void Frame::doCommand(FlashFile& file, Context& context, Script& parent, int frameIndex) {
    for (int i = 0; i < size(); ++i) {
        auto inst = std::dynamic_pointer_cast<Instance>(elementAt(i));
        if (!inst || !inst->command) continue;
        std::shared_ptr<GenericCommand> cmd = inst->command;
        try {
            cmd->doCommand(file, context, parent, frameIndex);
        } catch (const std::exception& e) {
            logCommandFailure(file, parent, frameIndex + 1, *cmd);
            if (PropertyManager::showErrorsInline()) {
                inst->def = makeErrorSprite(file, *cmd, e);
            } else {
                inst->def = Shape::getEmptyShape();
            }
            inst->command = nullptr;
        }
    }
}

void Frame::process(FlashFile& file, Context& context) {
    for (int i = 0; i < size(); ++i) {
        auto inst = std::dynamic_pointer_cast<Instance>(elementAt(i));
        if (!inst || inst->command) continue;
        std::shared_ptr<Script> sprite = inst->getScript();
        if (sprite && !sprite->getIsProcessed()) file.processScript(*sprite, &context);
    }
}

}  // namespace flash
