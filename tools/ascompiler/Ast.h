#pragma once

// The syntax tree the parser builds and the code generator walks.

#include <memory>
#include <string>
#include <vector>

namespace ascompiler {

struct Pos {
    const std::string* file = nullptr;
    int line = 1;
    int column = 1;
};

[[noreturn]] void fail(const Pos& pos, const std::string& message);

enum class K {
    // expressions
    Number,
    String,
    Ident,
    This,
    True,
    False,
    Null,
    Undefined,
    Array,
    Object,
    Function,
    Member,   // kids: object, key
    Call,     // kids: callee, arguments...
    New,      // kids: constructor, arguments...
    Unary,    // str: operator; kids: operand
    Update,   // str: "++" or "--"; flag: prefix; kids: target
    Binary,   // str: operator; kids: left, right
    Logical,  // str: "&&" or "||"
    Conditional,
    Assign,  // str: "=" or the compound operator ("+=" ...)
    Comma,
    // statements
    Block,
    Var,
    ExprStmt,
    If,
    While,
    DoWhile,
    For,
    ForIn,
    Break,
    Continue,
    Return,
    Switch,
    Case,
    With,
    TellTarget,
    IfFrameLoaded,
    Empty,
    FunctionDecl,
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
    K kind;
    Pos pos;
    std::string str;  // name, operator or string value
    double number = 0;
    bool flag = false;               // prefix update, default case, block of an included file
    int height = 1;                  // of the expression tree below, to bound recursion
    std::vector<NodePtr> kids;       // see K; absent parts are null
    std::vector<NodePtr> body;       // statements of a block, function, case
    std::vector<std::string> names;  // var names, function parameters, object literal keys

    Node(K k, Pos p) : kind(k), pos(p) {}
};

}  // namespace ascompiler
