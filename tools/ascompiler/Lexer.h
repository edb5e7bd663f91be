#pragma once

#include <string>
#include <string_view>

#include "Ast.h"

namespace ascompiler {

enum class T { End, Name, Number, String, Punct, SlashPath, Include };

struct Token {
    T type = T::End;
    std::string text;  // name, punctuator, string value, slash path, include file
    double number = 0;
    Pos pos;
    bool newlineBefore = false;
};

class Lexer {
public:
    Lexer(std::string_view source, const std::string* file, int firstLine = 1);
    Token next();

private:
    [[noreturn]] void error(const std::string& message) const;
    Pos here() const { return {file_, line_, column_}; }
    char peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }
    void advance();
    bool skipSpace();  // true when a line ended
    void readString(Token& t, char quote);
    void readNumber(Token& t);

    std::string_view src_;
    const std::string* file_;
    size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
    bool operandExpected_ = true;  // a "/" here starts a slash path, not a division
};

}  // namespace ascompiler
