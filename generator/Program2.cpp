/*
 * Appends action records to the program body, using a fresh ActionWriter for each call, and
 * escapes pushed strings for template processing while that is switched on. The array helpers
 * build on push and eval: an element write leaves the array, the index and the value on the stack,
 * and then ActionSetMember stores the element.
 */
#include "generator/Program2.h"

#include <string>

#include "flash/api/action/ActionCode.h"
#include "flash/util/Context.h"

using namespace flash;

void Program2::push(std::string_view text) {
    std::string escaped;
    if (escapeForTemplate) {
        escaped = flash::Context::escape(text);
        // The view now points into escaped, which outlives the write below.
        text = escaped;
    }
    writer().pushText(text);
}

void Program2::push(float value) { writer().pushFloat(value); }

void Program2::eval() { writer().action(ACTION_GET_VARIABLE); }

void Program2::none() { writer().action(ACTION_END); }

void Program2::newArray(std::string_view name) {
    push(name);
    push(0.0f);
    push("Array");
    writer().action(ACTION_NEW_OBJECT);
    writer().action(ACTION_DEFINE_LOCAL);
}

void Program2::pushElement(std::string_view name, int index) {
    push(name);
    eval();
    push(static_cast<float>(index));
}

void Program2::setArray(std::string_view name, int index, std::string_view value) {
    pushElement(name, index);
    push(value);
    writer().action(ACTION_SET_MEMBER);
}

void Program2::setArray(std::string_view name, int index, int value) {
    pushElement(name, index);
    push(static_cast<float>(value));
    writer().action(ACTION_SET_MEMBER);
}

void Program2::setArrayToVar(std::string_view name, int index, std::string_view variable) {
    pushElement(name, index);
    push(variable);
    eval();
    writer().action(ACTION_SET_MEMBER);
}
