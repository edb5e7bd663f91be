#pragma once

#include <memory>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"
#include "flash/api/button/ActionCondition.h"
#include "flash/api/button/ButtonRecord.h"
#include "flash/util/QEVector.h"

namespace flash {

class ButtonCXForm;
class ButtonSound;
class FlashBuffer;
class Parser;

// A button of a template movie (DefineButton): the characters it shows and the actions it runs.
// Its colour transform and sound tags are kept with it and written right after it. The
// characters it shows are written before it; their fonts count among the movie's.
class Button : public FlashDef {
public:
    Button() : conditions(4) {}

    // Tag 7 with the parser just after the header: the records without colour transform, then
    // one condition 0 holding the actions up to the tag end.
    static std::shared_ptr<Button> parse(Parser& p);
    // Records until a state byte 0; records of characters the movie does not define are logged
    // and left out. False when a record with colour transform announces filters or a blend
    // mode, which this class does not read (the records after it are not read).
    bool parseButtonRecords(Parser& p, bool withCXForm);

    void addButtonRecord(std::shared_ptr<ButtonRecord> r) { buttonRecords.addElement(std::move(r)); }
    void addActionCondition(std::shared_ptr<ActionCondition> c) { conditions.addElement(std::move(c)); }
    const QEVector<std::shared_ptr<ActionCondition>>& getActionConditions() const { return conditions; }
    void setButtonCXForm(std::shared_ptr<ButtonCXForm> c) { buttonCXForm = std::move(c); }
    void setButtonSound(std::shared_ptr<ButtonSound> s) { buttonSound = std::move(s); }

    int getTag() const override { return TAG_DEFINE_BUTTON; }
    bool _isConstant() override;
    void apply(Context& ctx) override;
    void collectFonts(FontsCollector& fc) override;
    void collectDeps(DepsCollector& dc) override;
    void write(FlashOutput& fob) override;
    void printContent(std::ostream& out, const std::string& indent) const override;

protected:
    void writeButtonRecords(FlashOutput& fob);
    // The colour transform tag, then the sound tag, each naming this button.
    void writeExternals(FlashOutput& fob);
    // The reader's nesting height: one above the highest character shown.
    void setHeight(Parser& p) const;

    QEVector<std::shared_ptr<ButtonRecord>> buttonRecords;
    QEVector<std::shared_ptr<ActionCondition>> conditions;
    std::shared_ptr<ButtonCXForm> buttonCXForm;
    std::shared_ptr<ButtonSound> buttonSound;
};

// DefineButton2: records with colour transforms, and actions per transition condition.
class Button2 : public Button {
public:
    // Tag 34 with the parser just after the header. Null for a button whose records carry
    // filters or a blend mode: the reader keeps that one as its bytes.
    static std::shared_ptr<Button2> parse2(Parser& p);

    void setTrack(int t) { track = t; }

    int getTag() const override { return TAG_DEFINE_BUTTON2; }
    void write(FlashOutput& fob) override;

private:
    int track = 0;  // bit 0: track as menu
};

}  // namespace flash
