#pragma once

#include <string_view>

#include "flash/api/action/ActionWriter.h"
#include "flash/api/action/Program.h"

// The generator's builder of action byte code: it appends the records that declare the arrays
// the effect's own script reads when "variableholder" loads. Positions, writing, substitution,
// constancy and branch relocation are those of the library's action program.
class Program2 : public flash::Program {
public:
    Program2() : flash::Program(50) {}

    // Push of one string value; a text longer than a record holds is pushed in joined pieces.
    void push(std::string_view text);
    // Push of one single-precision float value.
    void push(float value);
    // ActionGetVariable.
    void eval();
    // ActionEnd.
    void none();

    // A local variable holding a new, empty array.
    void newArray(std::string_view name);
    // Element index of the array named name becomes the text or the number.
    void setArray(std::string_view name, int index, std::string_view value);
    void setArray(std::string_view name, int index, int value);
    // Element index becomes the value of the named variable (an array of arrays).
    void setArrayToVar(std::string_view name, int index, std::string_view variable);

    // For a program that template processing will substitute: strings pushed from now on are
    // escaped for it, so processing gives back exactly the texts that were pushed.
    void setEscapeForTemplate(bool on) { escapeForTemplate = on; }

private:
    flash::ActionWriter writer() { return flash::ActionWriter(body); }
    void pushElement(std::string_view name, int index);

    bool escapeForTemplate = false;
};
