#include "generator/Program2.h"

#include <bit>
#include <cstdint>
#include <string>

#include "flash/api/action/ActionCode.h"
#include "flash/util/Context.h"

using namespace flash;

void Program2::push(std::string_view text) {
    std::string escaped;
    if (escapeForTemplate) {
        escaped = flash::Context::escape(text);
        text = escaped;
    }
    writeStringPush(body, text);
}

void Program2::push(float value) {
    body.writeByte(ACTION_PUSH);
    body.writeWord(5);
    body.writeByte(PUSH_FLOAT);
    body.writeDWord(static_cast<int32_t>(std::bit_cast<uint32_t>(value)));
}

void Program2::eval() { body.writeByte(ACTION_GET_VARIABLE); }

void Program2::none() { body.writeByte(ACTION_END); }

void Program2::newArray(std::string_view name) {
    push(name);
    push(0.0f);
    push("Array");
    body.writeByte(ACTION_NEW_OBJECT);
    body.writeByte(ACTION_DEFINE_LOCAL);
}

void Program2::pushElement(std::string_view name, int index) {
    push(name);
    eval();
    push(static_cast<float>(index));
}

void Program2::setArray(std::string_view name, int index, std::string_view value) {
    pushElement(name, index);
    push(value);
    body.writeByte(ACTION_SET_MEMBER);
}

void Program2::setArray(std::string_view name, int index, int value) {
    pushElement(name, index);
    push(static_cast<float>(value));
    body.writeByte(ACTION_SET_MEMBER);
}

void Program2::setArrayToVar(std::string_view name, int index, std::string_view variable) {
    pushElement(name, index);
    push(variable);
    eval();
    body.writeByte(ACTION_SET_MEMBER);
}
