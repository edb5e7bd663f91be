#pragma once

namespace flash {

// SWF action codes the library reads or writes. Codes from 0x80 carry a 16-bit length and data.
enum ActionCode : int {
    ACTION_END = 0x00,
    ACTION_GET_VARIABLE = 0x1C,
    ACTION_SET_VARIABLE = 0x1D,
    ACTION_DEFINE_LOCAL = 0x3C,
    ACTION_NEW_OBJECT = 0x40,
    ACTION_SET_MEMBER = 0x4F,
    ACTION_GOTO_FRAME = 0x81,
    ACTION_GET_URL = 0x83,
    ACTION_CONSTANT_POOL = 0x88,
    ACTION_WAIT_FOR_FRAME = 0x8A,
    ACTION_SET_TARGET = 0x8B,
    ACTION_GOTO_LABEL = 0x8C,
    ACTION_WAIT_FOR_FRAME2 = 0x8D,
    ACTION_WITH = 0x94,
    ACTION_PUSH = 0x96,
    ACTION_JUMP = 0x99,
    ACTION_GET_URL2 = 0x9A,
    ACTION_DEFINE_FUNCTION = 0x9B,
    ACTION_IF = 0x9D,
    ACTION_CALL = 0x9E,
    ACTION_GOTO_FRAME2 = 0x9F,
};

// Value types of Push data.
enum PushType : int {
    PUSH_STRING = 0,
    PUSH_FLOAT = 1,
};

}  // namespace flash
