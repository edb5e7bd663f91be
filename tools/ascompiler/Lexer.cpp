/*
 * Turns source text into tokens one at a time, on demand. Each call to next() first skips blanks
 * and comments, noting whether a line ended, and then reads a name, number, string, #include
 * directive, slash path or punctuator, depending on the first character. The field
 * operandExpected_ carries over from one call to the next. Each token sets it, and it decides
 * whether a following "/" starts a slash path or is a division. Line and column are kept up to
 * date as characters are consumed, so each token's Pos points at its first character. Any error
 * stops lexing through fail with that position.
 */
#include "Lexer.h"

#include <array>
#include <cmath>
#include <charconv>

namespace ascompiler {

namespace {

// Only ASCII letters, "_" and "$" start a name. Bytes above 0x7F are never name characters, so
// they fall through to the "unexpected character" error.
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
// Returns -1 for anything that is not a hex digit. This includes the '\0' that peek gives past the
// end, so the digit loops in the callers stop at the end of the input.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Longest first, so that a prefix never wins over the whole operator.
constexpr std::array<std::string_view, 50> kPunctuators = {
    ">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=",
    "/=",   "%=",  "&=",  "|=",  "^=",  "<<",  ">>", "{",  "}",  "(",  ")",  "[",  "]",  ";",  ",",  "<",  ">",
    "+",    "-",   "*",   "/",   "%",   "&",   "|",  "^",  "!",  "~",  "?",  ":",  "=",  ".",  "@",  "\\"};

// After these words an operand follows, so a "/" starts a slash path.
bool operandFollows(const std::string& word) {
    // Keywords after which an expression operand must follow. After any other name, such as an
    // identifier, a "/" is a division.
    static constexpr std::array<std::string_view, 12> words = {
        "return", "typeof", "delete", "void", "new", "in", "case", "else", "do", "instanceof", "throw", "with"};
    for (auto w : words)
        if (word == w) return true;
    return false;
}

}  // namespace

Lexer::Lexer(std::string_view source, const std::string* file, int firstLine)
    : src_(source), file_(file), line_(firstLine) {}

void Lexer::error(const std::string& message) const { fail(here(), message); }

// Each consumed character goes through here so that line and column stay right. A newline starts
// the next line at column 1.
void Lexer::advance() {
    if (src_[pos_] == '\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    ++pos_;
}

bool Lexer::skipSpace() {
    bool newline = false;
    while (pos_ < src_.size()) {
        char c = src_[pos_];
        if (c == '\n') {
            newline = true;
            advance();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            advance();
        } else if (c == '/' && peek(1) == '/') {
            while (pos_ < src_.size() && src_[pos_] != '\n') advance();
        } else if (c == '/' && peek(1) == '*') {
            Pos start = here();
            advance();
            advance();
            // peek gives '\0' past the end, so at the end of the input this loop keeps going until
            // the size check fails with the comment's start position.
            while (!(peek() == '*' && peek(1) == '/')) {
                if (pos_ >= src_.size()) fail(start, "unterminated comment");
                if (src_[pos_] == '\n') newline = true;
                advance();
            }
            advance();
            advance();
        } else if (static_cast<unsigned char>(c) == 0xEF && peek(1) == '\xBB' && peek(2) == '\xBF' && pos_ == 0) {
            pos_ += 3;  // UTF-8 byte order mark
        } else {
            break;
        }
    }
    return newline;
}

// The caller must set t.pos first, because every "unterminated" error points there. A raw newline
// ends the string with an error, while a backslash followed by a newline continues it.
void Lexer::readString(Token& t, char quote) {
    advance();
    std::string value;
    for (;;) {
        if (pos_ >= src_.size() || src_[pos_] == '\n') fail(t.pos, "unterminated string");
        char c = src_[pos_];
        if (c == quote) {
            advance();
            break;
        }
        if (c != '\\') {
            value += c;
            advance();
            continue;
        }
        Pos escape = here();
        advance();
        if (pos_ >= src_.size()) fail(t.pos, "unterminated string");
        char e = src_[pos_];
        advance();
        switch (e) {
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case '\n': break;  // a line continued
            case 'x':
            case 'u': {
                int digits = e == 'x' ? 2 : 4;
                unsigned code = 0;
                for (int i = 0; i < digits; ++i) {
                    int h = hexValue(peek());
                    if (h < 0) fail(escape, std::string("bad \\") + e + " escape in string");
                    code = code * 16 + static_cast<unsigned>(h);
                    advance();
                }
                if (code == 0) fail(escape, "a string cannot hold a zero character");
                // Strings of version 5 movies hold one 8-bit character per byte.
                if (code > 0xFF) fail(escape, "characters above \\u00FF do not fit the strings of a version 5 movie");
                value += static_cast<char>(code);
                break;
            }
            default:
                if (e == '0' && !isDigit(peek())) fail(escape, "a string cannot hold a zero character");
                value += e;
        }
    }
    // A raw zero byte in the source is copied above without an escape, so this last check catches
    // it.
    if (value.find('\0') != std::string::npos) fail(t.pos, "a string cannot hold a zero character");
    t.type = T::String;
    t.text = std::move(value);
}

// Hex literals add up in a double, so a long one loses precision rather than overflowing. For
// example, "0x1F" gives 1*16+15 = 31. Decimal text is checked by hand and then converted with
// from_chars.
void Lexer::readNumber(Token& t) {
    size_t start = pos_;
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        advance();
        advance();
        double v = 0;
        if (hexValue(peek()) < 0) error("bad hexadecimal number");
        while (hexValue(peek()) >= 0) {
            v = v * 16 + hexValue(peek());
            advance();
        }
        t.number = v;
    } else {
        while (isDigit(peek())) advance();
        if (peek() == '.') {
            advance();
            while (isDigit(peek())) advance();
        }
        if (peek() == 'e' || peek() == 'E') {
            advance();
            if (peek() == '+' || peek() == '-') advance();
            if (!isDigit(peek())) error("bad number exponent");
            while (isDigit(peek())) advance();
        }
        std::string text;
        // ".5" is handed to from_chars as "0.5".
        if (src_[start] == '.') text += '0';  // from_chars wants a digit first
        text.append(src_.substr(start, pos_ - start));
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), t.number);
        // When the value is out of range, a negative exponent means it was too small and becomes
        // 0, and otherwise it becomes infinity. For example, "1e400" gives HUGE_VAL and "1e-400"
        // gives 0.
        if (ec == std::errc::result_out_of_range) {
            size_t e = text.find_first_of("eE");
            bool tiny = e != std::string::npos && text[e + 1] == '-';
            t.number = tiny ? 0.0 : HUGE_VAL;
        }
    }
    // Refuses text such as "3abc", which would otherwise lex as a number followed by a name.
    if (isNameStart(peek())) error("a name cannot start with a digit");
    t.type = T::Number;
    t.text = std::string(src_.substr(start, pos_ - start));
}

Token Lexer::next() {
    Token t;
    t.newlineBefore = skipSpace();
    t.pos = here();
    if (pos_ >= src_.size()) {
        t.type = T::End;
        return t;
    }
    char c = src_[pos_];
    if (isNameStart(c)) {
        size_t start = pos_;
        while (isNameChar(peek())) advance();
        t.type = T::Name;
        t.text = std::string(src_.substr(start, pos_ - start));
        operandExpected_ = operandFollows(t.text);
        return t;
    }
    // ".5" starts a number, but a "." not followed by a digit is the member punctuator.
    if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
        readNumber(t);
        operandExpected_ = false;
        return t;
    }
    if (c == '"' || c == '\'') {
        readString(t, c);
        operandExpected_ = false;
        return t;
    }
    // #include is the only directive. Its file name is read with the string rules. Afterwards an
    // operand is expected, because a statement follows.
    if (c == '#') {
        advance();
        size_t start = pos_;
        while (isNameChar(peek())) advance();
        std::string_view word = src_.substr(start, pos_ - start);
        if (word != "include") fail(t.pos, "unknown directive #" + std::string(word));
        while (peek() == ' ' || peek() == '\t') advance();
        if (peek() != '"' && peek() != '\'') error("#include needs a quoted file name");
        Token name;
        name.pos = here();
        readString(name, peek());
        t.type = T::Include;
        t.text = name.text;
        operandExpected_ = true;
        return t;
    }
    // For example, in "a / b" the name a clears operandExpected_, so "/" divides. In "return
    // /clip:x" the keyword sets it, so the whole path is one token.
    if (operandExpected_ && (c == '/' || (c == '.' && peek(1) == '.' && peek(2) == '/'))) {
        // A slash path names a clip or a variable ("/", "/clip/inner", "/clip:variable",
        // "../:variable").
        size_t start = pos_;
        while (isNameChar(peek()) || peek() == '/' || peek() == ':' || peek() == '.') advance();
        t.type = T::SlashPath;
        t.text = std::string(src_.substr(start, pos_ - start));
        operandExpected_ = false;
        return t;
    }
    // The list is ordered so that the first match is the longest. For example, ">>>=" is matched
    // before ">>" or ">". "@" and "\" are in the list but break out to the error, so they never
    // come back as tokens.
    for (auto p : kPunctuators) {
        if (src_.substr(pos_, p.size()) == p) {
            if (p == "@" || p == "\\") break;
            for (size_t i = 0; i < p.size(); ++i) advance();
            t.type = T::Punct;
            t.text = std::string(p);
            // After ")", "]", "++" or "--" an operand has just ended, so "/" divides. After any
            // other punctuator, such as "(" or "=", a "/" starts a path.
            operandExpected_ = !(p == ")" || p == "]" || p == "++" || p == "--");
            return t;
        }
    }
    // Printable ASCII is shown in quotes. Other bytes are shown by their decimal value.
    std::string shown = static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F
                            ? std::string("'") + c + "'"
                            : "byte " + std::to_string(static_cast<unsigned char>(c));
    error("unexpected character " + shown);
}

}  // namespace ascompiler
