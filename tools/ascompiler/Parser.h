#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "AsCompiler.h"
#include "Ast.h"
#include "Lexer.h"

namespace ascompiler {

// Deeper nesting than this is refused, so that no input can exhaust the stack: the parser's
// recursion (a parenthesis or a statement costs up to three levels) and the height of an
// expression tree, which the code generator walks recursively.
constexpr int kMaxNesting = 600;
constexpr int kMaxHeight = 1000;

// What the parsers of one compilation share: file names (nodes point at them), include files.
struct Sources {
    explicit Sources(const Options& o) : options(o) {}
    const std::string* addName(std::string name) { return &names.emplace_back(std::move(name)); }

    const Options& options;
    std::deque<std::string> names;
    std::deque<std::string> texts;
    std::vector<std::filesystem::path> includeStack;
    int includes = 0;
};

class Parser {
public:
    Parser(std::string_view source, const std::string* file, const std::filesystem::path& path, Sources& sources,
           int firstLine = 1);
    std::vector<NodePtr> parseProgram();

private:
    struct Depth {
        explicit Depth(Parser& p);
        ~Depth() { --p.depth_; }
        Parser& p;
    };

    void advance();
    bool is(std::string_view punct) const { return tok_.type == T::Punct && tok_.text == punct; }
    bool isWord(std::string_view word) const { return tok_.type == T::Name && tok_.text == word; }
    void expect(std::string_view punct);
    std::string expectName(const char* what);
    void endStatement();
    [[noreturn]] void unexpected() const;
    NodePtr node(K kind, Pos pos);
    NodePtr withKids(NodePtr n, std::vector<NodePtr> kids);

    NodePtr statement();
    NodePtr include();
    NodePtr block();
    NodePtr varStatement(bool noIn);
    NodePtr ifStatement();
    NodePtr forStatement();
    NodePtr switchStatement();
    NodePtr function(bool declaration);
    std::vector<NodePtr> functionBody();

    NodePtr expression(bool noIn = false);
    NodePtr assignment(bool noIn);
    NodePtr conditional(bool noIn);
    NodePtr binary(int minPrecedence, bool noIn);
    NodePtr unary();
    NodePtr postfix();
    NodePtr leftHandSide();
    NodePtr primary();
    std::vector<NodePtr> arguments();
    void checkTarget(const Node& n, const Pos& at) const;

    Lexer lex_;
    Token tok_;
    std::filesystem::path path_;
    Sources& sources_;
    int depth_ = 0;
};

}  // namespace ascompiler
