#pragma once

#include <cstdint>
#include <memory>

#include "flash/api/FlashItem.h"

namespace flash {

class Program;

// One clip-event handler of a placed sprite: the event flags it runs for and its actions.
//
// The record's form depends on the movie's version: version 5 and earlier movies hold 16 bits of
// event flags; version 6 and later hold 32, and a handler of the key-press event carries the
// code of its key as one byte before the actions (counted in the record's length).
class ClipAction : public FlashItem {
public:
    static constexpr int32_t LOAD = 0x00000001;
    static constexpr int32_t KEY_PRESS = 0x00020000;  // version 6 and later

    ClipAction(int flags, std::shared_ptr<Program> program, int keyCode = 0);

    // The form of the output's movie version: flags, record length, key code, the action bytes
    // as the program is now.
    void write(FlashOutput& out) override;
    bool isConstant();

    int getFlags() const { return flags; }
    int getKeyCode() const { return keyCode; }
    const std::shared_ptr<Program>& getProgram() const { return program; }

    // Movies of this version and later hold 32-bit event flags.
    static bool hasLongFlags(int version) { return version >= 6; }

private:
    int32_t flags;
    int32_t keyCode;  // with KEY_PRESS in a version 6 or later movie
    std::shared_ptr<Program> program;
};

}  // namespace flash
