/*
 * Builds a tree of Node values from the tokens by recursive descent. tok_ holds one token of
 * lookahead, and each parse method consumes tokens through advance. Expressions go down a
 * precedence chain: expression, assignment, conditional, binary (precedence climbing), unary,
 * postfix, leftHandSide and primary. Statement and expression entry points hold a Depth guard
 * against deep recursion, and withKids tracks tree height separately. An #include is parsed by a
 * second Parser that shares the same Sources and turns into a flagged Block. Syntax that a version
 * 5 player has no actions for is refused with a message naming what it needs.
 */
#include "Parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

namespace ascompiler {

namespace {

// Syntax that players of version 5 movies have no actions for.
const char* refusedWord(const std::string& w) {
    // Returns a message for a word that needs a newer player or ActionScript 2, or nullptr.
    // Callers use it both as a test and as the error text.
    if (w == "try" || w == "catch" || w == "finally" || w == "throw")
        return "exceptions (try, catch, throw) need a version 7 player";
    if (w == "class" || w == "interface" || w == "extends" || w == "implements" || w == "import" || w == "package" ||
        w == "intrinsic" || w == "dynamic" || w == "public" || w == "private" || w == "static")
        return "class syntax needs ActionScript 2";
    if (w == "instanceof") return "instanceof needs a version 6 player";
    if (w == "super") return "super needs a version 6 player";
    return nullptr;
}

bool isReserved(const std::string& w) {
    static constexpr std::array<std::string_view, 22> words = {
        "break", "case",   "continue", "default", "delete", "do",  "else", "for",   "function", "if",   "in",
        "new",   "return", "switch",   "this",    "typeof", "var", "void", "while", "with",     "true", "false"};
    // Besides the listed keywords, "null" and every refused word count as reserved, so none of
    // them can name a variable, function or parameter.
    return std::find(words.begin(), words.end(), w) != words.end() || w == "null" || refusedWord(w);
}

// A higher number binds tighter. 0 means the token is not a binary operator, and that stops the
// loop in binary. "in" and "instanceof" have levels only so that binary can reach its refusal of
// them.
int precedence(const std::string& op) {
    static const std::pair<std::string_view, int> table[] = {
        {"||", 1},  {"&&", 2},  {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},         {"!=", 6}, {"===", 6},
        {"!==", 6}, {"<", 7},   {">", 7}, {"<=", 7}, {">=", 7}, {"instanceof", 7}, {"in", 7}, {"<<", 8},
        {">>", 8},  {">>>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10},         {"%", 10}};
    for (auto& [o, p] : table)
        if (o == op) return p;
    return 0;
}

bool isAssignOp(const std::string& op) {
    static constexpr std::array<std::string_view, 12> ops = {
        "=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=", "&=", "|=", "^="};
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

}  // namespace

// Raises depth_ for one level of recursion. Parsing fails once the count passes kMaxNesting.
Parser::Depth::Depth(Parser& parser) : p(parser) {
    if (++p.depth_ > kMaxNesting) fail(p.tok_.pos, "nested too deeply");
}

// Reads the first token at once, so tok_ already holds the lookahead before any parse method runs.
Parser::Parser(std::string_view source, const std::string* file, const std::filesystem::path& path, Sources& sources,
               int firstLine)
    : lex_(source, file, firstLine), path_(path), sources_(sources) {
    advance();
}

void Parser::advance() { tok_ = lex_.next(); }

// Chooses the message from the token type, and gives a refused word its specific explanation. It
// never returns.
void Parser::unexpected() const {
    switch (tok_.type) {
        case T::End: fail(tok_.pos, "unexpected end of file");
        case T::String: fail(tok_.pos, "unexpected string");
        case T::Number: fail(tok_.pos, "unexpected number " + tok_.text);
        case T::Include: fail(tok_.pos, "#include must stand where a statement can");
        default: break;
    }
    if (tok_.type == T::Name && refusedWord(tok_.text)) fail(tok_.pos, refusedWord(tok_.text));
    fail(tok_.pos, "unexpected '" + tok_.text + "'");
}

// The End token has empty text, so that case gets its own message instead of "before ''".
void Parser::expect(std::string_view punct) {
    if (!is(punct)) {
        if (tok_.type == T::End) fail(tok_.pos, "expected '" + std::string(punct) + "' before the end of file");
        fail(tok_.pos,
             "expected '" + std::string(punct) + "'" + (tok_.text.empty() ? "" : " before '" + tok_.text + "'"));
    }
    advance();
}

// A ":" right after the name is an ActionScript 2 type annotation and is refused here for both
// variables and parameters.
std::string Parser::expectName(const char* what) {
    if (tok_.type != T::Name || isReserved(tok_.text)) {
        if (tok_.type == T::Name && refusedWord(tok_.text)) fail(tok_.pos, refusedWord(tok_.text));
        fail(tok_.pos, std::string("expected ") + what);
    }
    std::string name = tok_.text;
    advance();
    if (is(":")) fail(tok_.pos, "type annotations need ActionScript 2");
    return name;
}

// A statement may end without ';' before "}", at the end of the file, or when the next token is on
// a new line. For example, "a = 1\nb = 2" is two statements, but "a = 1 b = 2" fails with
// "expected ';' before 'b'".
void Parser::endStatement() {
    if (is(";")) {
        advance();
        return;
    }
    if (is("}") || tok_.type == T::End || tok_.newlineBefore) return;
    if (tok_.type == T::Name && refusedWord(tok_.text)) fail(tok_.pos, refusedWord(tok_.text));
    fail(tok_.pos, "expected ';'" + (tok_.text.empty() ? "" : " before '" + tok_.text + "'"));
}

NodePtr Parser::node(K kind, Pos pos) { return std::make_unique<Node>(kind, pos); }

// Height is one more than the tallest child that is present, and null children are skipped. This
// check is separate from depth_ because binary, expression and leftHandSide build left-nested
// chains in loops. So "a+b+c+..." can grow tall without deep recursion.
NodePtr Parser::withKids(NodePtr n, std::vector<NodePtr> kids) {
    int h = 0;
    for (auto& k : kids)
        if (k) h = std::max(h, k->height);
    n->height = h + 1;
    if (n->height > kMaxHeight) fail(n->pos, "expression nested too deeply");
    n->kids = std::move(kids);
    return n;
}

std::vector<NodePtr> Parser::parseProgram() {
    std::vector<NodePtr> list;
    while (tok_.type != T::End) list.push_back(statement());
    return list;
}

// An absolute name is used as it is. A relative one is looked up first beside the including file
// and then in each include directory in order, and the first regular file found wins. A ';' after
// the directive is optional.
NodePtr Parser::include() {
    Pos at = tok_.pos;
    std::filesystem::path name(tok_.text);
    advance();
    if (is(";")) advance();
    // Both limits live in the shared Sources: at most 16 files open at once, and at most 1000
    // includes over the whole compile.
    if (sources_.includeStack.size() >= 16) fail(at, "#include nested too deeply");
    if (++sources_.includes > 1000) fail(at, "too many #include files");
    std::vector<std::filesystem::path> candidates;
    if (name.is_absolute()) {
        candidates.push_back(name);
    } else {
        candidates.push_back(path_.parent_path() / name);
        for (auto& dir : sources_.options.includeDirs) candidates.push_back(dir / name);
    }
    for (auto& c : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(c, ec)) continue;
        // The canonical path is compared with the files still being parsed. A match means the file
        // includes itself, directly or through others.
        auto canonical = std::filesystem::weakly_canonical(c, ec);
        if (std::find(sources_.includeStack.begin(), sources_.includeStack.end(), canonical) !=
            sources_.includeStack.end())
            fail(at, "\"" + name.string() + "\" includes itself");
        std::ifstream in(c, std::ios::binary);
        if (!in) fail(at, "cannot read \"" + c.string() + "\"");
        std::ostringstream text;
        text << in.rdbuf();
        if (sources_.options.included) sources_.options.included->push_back(canonical);
        // The text is kept in sources_, and the sub-parser's lexer reads it from there.
        const std::string& source = sources_.texts.emplace_back(text.str());
        sources_.includeStack.push_back(canonical);
        Parser sub(source, sources_.addName(c.string()), c, sources_);
        // The sub-parser starts at the current depth, so nesting across files counts toward the
        // same limit.
        sub.depth_ = depth_;
        auto block = node(K::Block, at);
        // flag marks the block as the contents of an included file.
        block->flag = true;
        block->body = sub.parseProgram();
        // The file leaves the stack once it is parsed, so including the same file again later is
        // allowed. Only cycles are refused.
        sources_.includeStack.pop_back();
        return block;
    }
    fail(at, "include file \"" + name.string() + "\" not found");
}

// The leading token selects the statement form. Anything not recognised here is parsed as an
// expression statement.
NodePtr Parser::statement() {
    Depth guard(*this);
    Pos at = tok_.pos;
    if (tok_.type == T::Include) return include();
    if (is("{")) return block();
    if (is(";")) {
        advance();
        return node(K::Empty, at);
    }
    if (tok_.type == T::Name) {
        const std::string w = tok_.text;
        if (w == "var") {
            auto n = varStatement(false);
            endStatement();
            return n;
        }
        if (w == "function") return function(true);
        if (w == "if") return ifStatement();
        if (w == "for") return forStatement();
        if (w == "switch") return switchStatement();
        if (w == "while") {
            advance();
            expect("(");
            auto cond = expression();
            expect(")");
            auto body = statement();
            std::vector<NodePtr> kids;
            kids.push_back(std::move(cond));
            kids.push_back(std::move(body));
            return withKids(node(K::While, at), std::move(kids));
        }
        if (w == "do") {
            advance();
            auto body = statement();
            if (!isWord("while")) fail(tok_.pos, "expected 'while' after the body of 'do'");
            advance();
            expect("(");
            auto cond = expression();
            expect(")");
            if (is(";")) advance();
            std::vector<NodePtr> kids;
            kids.push_back(std::move(body));
            kids.push_back(std::move(cond));
            return withKids(node(K::DoWhile, at), std::move(kids));
        }
        if (w == "break" || w == "continue") {
            auto n = node(w == "break" ? K::Break : K::Continue, at);
            advance();
            // A name on the same line after break or continue would be a label, which is refused.
            // On a new line, it starts the next statement.
            if (tok_.type == T::Name && !tok_.newlineBefore) fail(tok_.pos, "labels are not supported");
            endStatement();
            return n;
        }
        if (w == "return") {
            advance();
            auto n = node(K::Return, at);
            std::vector<NodePtr> kids;
            // The value must start on the same line, so "return\nx" returns nothing and x becomes
            // the next statement.
            if (!is(";") && !is("}") && tok_.type != T::End && !tok_.newlineBefore) kids.push_back(expression());
            endStatement();
            return withKids(std::move(n), std::move(kids));
        }
        // These three share one shape: a single parenthesised target, then a body, stored as kids
        // [target, body]. A second argument is refused, and ifFrameLoaded's scene form gets its
        // own message.
        if (w == "with" || w == "tellTarget" || w == "ifFrameLoaded") {
            advance();
            expect("(");
            auto target = assignment(false);
            if (w == "ifFrameLoaded" && is(",")) fail(tok_.pos, "scenes are not supported");
            if (is(",")) unexpected();
            expect(")");
            auto body = statement();
            std::vector<NodePtr> kids;
            kids.push_back(std::move(target));
            kids.push_back(std::move(body));
            K kind = w == "with" ? K::With : w == "tellTarget" ? K::TellTarget : K::IfFrameLoaded;
            return withKids(node(kind, at), std::move(kids));
        }
        // These words only make sense after an if or inside a switch, so they cannot start a
        // statement.
        if (w == "else" || w == "case" || w == "default") unexpected();
        if (refusedWord(w)) fail(at, refusedWord(w));
    }
    auto e = expression();
    endStatement();
    std::vector<NodePtr> kids;
    kids.push_back(std::move(e));
    return withKids(node(K::ExprStmt, at), std::move(kids));
}

NodePtr Parser::block() {
    auto n = node(K::Block, tok_.pos);
    expect("{");
    while (!is("}")) {
        if (tok_.type == T::End) fail(n->pos, "'{' is never closed");
        n->body.push_back(statement());
    }
    advance();
    return n;
}

// names and kids run in parallel, with a null child where there is no "=". For example, "var a, b
// = 1" gives names [a, b] and kids [null, 1]. noIn is set in a for head so that "in" ends an
// initialiser.
NodePtr Parser::varStatement(bool noIn) {
    auto n = node(K::Var, tok_.pos);
    advance();
    std::vector<NodePtr> inits;
    for (;;) {
        n->names.push_back(expectName("a variable name"));
        if (is("=")) {
            advance();
            inits.push_back(assignment(noIn));
        } else {
            inits.push_back(nullptr);
        }
        if (!is(",")) break;
        advance();
    }
    return withKids(std::move(n), std::move(inits));
}

// Kids are [condition, then, else or null]. An inner if takes the "else" first, so it binds to the
// nearest if.
NodePtr Parser::ifStatement() {
    auto n = node(K::If, tok_.pos);
    advance();
    expect("(");
    std::vector<NodePtr> kids;
    kids.push_back(expression());
    expect(")");
    kids.push_back(statement());
    if (isWord("else")) {
        advance();
        kids.push_back(statement());
    } else {
        kids.push_back(nullptr);
    }
    return withKids(std::move(n), std::move(kids));
}

// The head is parsed with noIn, so "for (x in o)" stops before "in". The next token then decides
// between the forms. ForIn has kids [init, object, body]. For has kids [init, test, update, body],
// and any of the first three may be null.
NodePtr Parser::forStatement() {
    Pos at = tok_.pos;
    advance();
    expect("(");
    NodePtr init;
    if (isWord("var")) {
        init = varStatement(true);
    } else if (!is(";")) {
        auto e = expression(true);
        std::vector<NodePtr> kids;
        Pos p = e->pos;
        kids.push_back(std::move(e));
        init = withKids(node(K::ExprStmt, p), std::move(kids));
    }
    if (init && isWord("in")) {
        Pos inAt = tok_.pos;
        if (init->kind == K::Var) {
            // "for (var a in o)" is accepted. "for (var a = 1 in o)" and "for (var a, b in o)" are
            // refused.
            if (init->names.size() != 1 || init->kids[0]) fail(inAt, "for-in takes one variable");
        } else {
            // In a for-in without var, the loop variable must be assignable, just as in an
            // assignment.
            checkTarget(*init->kids[0], init->kids[0]->pos);
        }
        advance();
        auto object = expression();
        expect(")");
        auto body = statement();
        std::vector<NodePtr> kids;
        kids.push_back(std::move(init));
        kids.push_back(std::move(object));
        kids.push_back(std::move(body));
        return withKids(node(K::ForIn, at), std::move(kids));
    }
    expect(";");
    NodePtr test = is(";") ? nullptr : expression();
    expect(";");
    NodePtr update = is(")") ? nullptr : expression();
    expect(")");
    auto body = statement();
    std::vector<NodePtr> kids;
    kids.push_back(std::move(init));
    kids.push_back(std::move(test));
    kids.push_back(std::move(update));
    kids.push_back(std::move(body));
    return withKids(node(K::For, at), std::move(kids));
}

// Kids are the tested expression followed by one Case per label. A case holds its test in kids[0],
// or null for the flagged default. Its body gathers the statements up to the next case, default or
// "}".
NodePtr Parser::switchStatement() {
    auto n = node(K::Switch, tok_.pos);
    advance();
    expect("(");
    std::vector<NodePtr> kids;
    kids.push_back(expression());
    expect(")");
    expect("{");
    bool sawDefault = false;
    while (!is("}")) {
        auto c = node(K::Case, tok_.pos);
        if (isWord("case")) {
            advance();
            std::vector<NodePtr> test;
            test.push_back(expression());
            c = withKids(std::move(c), std::move(test));
        } else if (isWord("default")) {
            if (sawDefault) fail(tok_.pos, "a switch has only one default");
            sawDefault = true;
            advance();
            c->flag = true;
            c->kids.push_back(nullptr);
        } else {
            if (tok_.type == T::End) fail(n->pos, "'{' is never closed");
            fail(tok_.pos, "expected 'case' or 'default'");
        }
        expect(":");
        while (!is("}") && !isWord("case") && !isWord("default")) {
            if (tok_.type == T::End) fail(n->pos, "'{' is never closed");
            c->body.push_back(statement());
        }
        kids.push_back(std::move(c));
    }
    advance();
    return withKids(std::move(n), std::move(kids));
}

// A declaration must have a name, while a function expression takes an optional one. Parameters go
// into names and statements into body, not into kids.
NodePtr Parser::function(bool declaration) {
    auto n = node(declaration ? K::FunctionDecl : K::Function, tok_.pos);
    advance();
    if (declaration || tok_.type == T::Name) n->str = expectName("a function name");
    expect("(");
    while (!is(")")) {
        n->names.push_back(expectName("a parameter name"));
        if (!is(",")) break;
        advance();
    }
    expect(")");
    if (is(":")) fail(tok_.pos, "type annotations need ActionScript 2");
    n->body = functionBody();
    return n;
}

std::vector<NodePtr> Parser::functionBody() {
    Pos at = tok_.pos;
    expect("{");
    std::vector<NodePtr> list;
    while (!is("}")) {
        if (tok_.type == T::End) fail(at, "'{' is never closed");
        list.push_back(statement());
    }
    advance();
    return list;
}

// Comma chains nest to the left: "a, b, c" gives Comma(Comma(a, b), c).
NodePtr Parser::expression(bool noIn) {
    auto e = assignment(noIn);
    while (is(",")) {
        Pos at = tok_.pos;
        advance();
        std::vector<NodePtr> kids;
        kids.push_back(std::move(e));
        kids.push_back(assignment(noIn));
        e = withKids(node(K::Comma, at), std::move(kids));
    }
    return e;
}

// Identifiers (slash paths included, since primary makes them Ident nodes), member accesses and
// eval with exactly one argument can be assigned to. kids holds the callee plus the arguments,
// hence the size of 2.
void Parser::checkTarget(const Node& n, const Pos& at) const {
    if (n.kind == K::Ident || n.kind == K::Member) return;
    if (n.kind == K::Call && n.kids[0]->kind == K::Ident && n.kids[0]->str == "eval" && n.kids.size() == 2) return;
    fail(at, "cannot assign to this expression");
}

// Recursing on the right makes assignment right-associative: "a = b = c" gives Assign(a, Assign(b,
// c)). The target is checked before the operator is consumed, so the error points at the operator.
NodePtr Parser::assignment(bool noIn) {
    Depth guard(*this);
    auto left = conditional(noIn);
    if (tok_.type == T::Punct && isAssignOp(tok_.text)) {
        auto n = node(K::Assign, tok_.pos);
        n->str = tok_.text;
        checkTarget(*left, tok_.pos);
        advance();
        std::vector<NodePtr> kids;
        kids.push_back(std::move(left));
        kids.push_back(assignment(noIn));
        return withKids(std::move(n), std::move(kids));
    }
    return left;
}

NodePtr Parser::conditional(bool noIn) {
    auto cond = binary(1, noIn);
    if (!is("?")) return cond;
    auto n = node(K::Conditional, tok_.pos);
    advance();
    std::vector<NodePtr> kids;
    kids.push_back(std::move(cond));
    // The middle branch allows "in" even inside a for head, because the ":" that must follow ends
    // it.
    kids.push_back(assignment(false));
    expect(":");
    kids.push_back(assignment(noIn));
    return withKids(std::move(n), std::move(kids));
}

// Each right operand is parsed with a minimum of p+1, so operators of the same level group to the
// left. For example, "a - b - c" gives (a - b) - c. In "a + b * c", the recursive call at level 10
// takes "b * c" whole.
NodePtr Parser::binary(int minPrecedence, bool noIn) {
    auto left = unary();
    for (;;) {
        if (tok_.type != T::Punct && !(tok_.type == T::Name && (tok_.text == "in" || tok_.text == "instanceof"))) break;
        int p = precedence(tok_.text);
        if (p == 0 || p < minPrecedence) break;
        if (tok_.text == "in") {
            // Inside a for head, "in" ends the expression so that forStatement can read a for-in.
            // Everywhere else it is refused.
            if (noIn) break;
            fail(tok_.pos, "the 'in' operator needs a version 6 player");
        }
        if (tok_.text == "===" || tok_.text == "!==")
            fail(tok_.pos, "strict equality (" + tok_.text + ") needs a version 6 player");
        if (tok_.text == "instanceof") fail(tok_.pos, refusedWord(tok_.text));
        // && and || are kept as Logical nodes, apart from the other binary operators.
        auto n = node(tok_.text == "&&" || tok_.text == "||" ? K::Logical : K::Binary, tok_.pos);
        n->str = tok_.text;
        advance();
        std::vector<NodePtr> kids;
        kids.push_back(std::move(left));
        kids.push_back(binary(p + 1, noIn));
        left = withKids(std::move(n), std::move(kids));
    }
    return left;
}

// Prefix operators apply to another unary, so "- - x" and "!typeof x" nest. Prefix ++ and -- set
// flag, which tells them apart from the postfix Update that postfix builds.
NodePtr Parser::unary() {
    Depth guard(*this);
    Pos at = tok_.pos;
    bool word = tok_.type == T::Name && (tok_.text == "delete" || tok_.text == "void" || tok_.text == "typeof");
    bool punct =
        tok_.type == T::Punct && (tok_.text == "+" || tok_.text == "-" || tok_.text == "!" || tok_.text == "~");
    if (word || punct) {
        auto n = node(K::Unary, at);
        n->str = tok_.text;
        advance();
        std::vector<NodePtr> kids;
        kids.push_back(unary());
        return withKids(std::move(n), std::move(kids));
    }
    if (is("++") || is("--")) {
        auto n = node(K::Update, at);
        n->str = tok_.text;
        n->flag = true;
        advance();
        auto target = unary();
        checkTarget(*target, target->pos);
        std::vector<NodePtr> kids;
        kids.push_back(std::move(target));
        return withKids(std::move(n), std::move(kids));
    }
    return postfix();
}

NodePtr Parser::postfix() {
    auto e = leftHandSide();
    // A "++" on a new line is not postfix: "a\n++b" is two statements.
    if ((is("++") || is("--")) && !tok_.newlineBefore) {
        checkTarget(*e, tok_.pos);
        auto n = node(K::Update, tok_.pos);
        n->str = tok_.text;
        advance();
        std::vector<NodePtr> kids;
        kids.push_back(std::move(e));
        return withKids(std::move(n), std::move(kids));
    }
    return e;
}

std::vector<NodePtr> Parser::arguments() {
    expect("(");
    std::vector<NodePtr> args;
    while (!is(")")) {
        args.push_back(assignment(false));
        if (!is(",")) break;
        advance();
    }
    expect(")");
    return args;
}

// After "new", only "." and "[" extend the constructor, and the first "(" gives its arguments. For
// example, "new a.b(c).d" is the member d of New(a.b, c). Without parentheses, as in "new Foo",
// the node has only the constructor as a child.
NodePtr Parser::leftHandSide() {
    Depth guard(*this);
    NodePtr e;
    if (isWord("new")) {
        Pos at = tok_.pos;
        advance();
        NodePtr ctor = isWord("new") ? leftHandSide() : primary();
        // The constructor is a member expression: calls end it.
        while (is(".") || is("[")) {
            Pos p = ctor->pos;
            std::vector<NodePtr> kids;
            kids.push_back(std::move(ctor));
            if (is(".")) {
                advance();
                if (tok_.type != T::Name) fail(tok_.pos, "expected a property name after '.'");
                auto key = node(K::String, tok_.pos);
                key->str = tok_.text;
                advance();
                kids.push_back(std::move(key));
            } else {
                advance();
                kids.push_back(expression());
                expect("]");
            }
            ctor = withKids(node(K::Member, p), std::move(kids));
        }
        std::vector<NodePtr> kids;
        kids.push_back(std::move(ctor));
        if (is("(")) {
            for (auto& a : arguments()) kids.push_back(std::move(a));
        }
        e = withKids(node(K::New, at), std::move(kids));
    } else {
        e = primary();
    }
    // Member accesses and calls nest to the left: "a.b(c)[d]" gives Member(Call(Member(a, "b"),
    // c), d). A "." key is stored as a String node holding the name.
    for (;;) {
        Pos p = e->pos;  // errors about the whole expression point at its start
        std::vector<NodePtr> kids;
        if (is(".")) {
            advance();
            if (tok_.type != T::Name) fail(tok_.pos, "expected a property name after '.'");
            auto key = node(K::String, tok_.pos);
            key->str = tok_.text;
            advance();
            kids.push_back(std::move(e));
            kids.push_back(std::move(key));
            e = withKids(node(K::Member, p), std::move(kids));
        } else if (is("[")) {
            advance();
            kids.push_back(std::move(e));
            kids.push_back(expression());
            expect("]");
            e = withKids(node(K::Member, p), std::move(kids));
        } else if (is("(")) {
            kids.push_back(std::move(e));
            for (auto& a : arguments()) kids.push_back(std::move(a));
            e = withKids(node(K::Call, p), std::move(kids));
        } else {
            return e;
        }
    }
}

NodePtr Parser::primary() {
    Pos at = tok_.pos;
    switch (tok_.type) {
        case T::Number: {
            auto n = node(K::Number, at);
            n->number = tok_.number;
            advance();
            return n;
        }
        case T::String: {
            auto n = node(K::String, at);
            n->str = tok_.text;
            advance();
            return n;
        }
        // A slash path becomes an identifier that holds the whole path text.
        case T::SlashPath: {
            auto n = node(K::Ident, at);
            n->str = tok_.text;
            advance();
            return n;
        }
        case T::Name: {
            const std::string& w = tok_.text;
            K k = K::Ident;
            if (w == "this")
                k = K::This;
            else if (w == "true")
                k = K::True;
            else if (w == "false")
                k = K::False;
            else if (w == "null")
                k = K::Null;
            else if (w == "undefined")
                k = K::Undefined;
            else if (w == "function")
                return function(false);
            else if (isReserved(w))
                unexpected();
            auto n = node(k, at);
            n->str = w;
            advance();
            return n;
        }
        case T::Punct:
            if (is("(")) {
                advance();
                auto e = expression();
                expect(")");
                return e;
            }
            if (is("[")) {
                advance();
                std::vector<NodePtr> items;
                while (!is("]")) {
                    // Each comma with no item before it adds an Undefined item. "[1,,2]" gives [1,
                    // Undefined, 2], and "[,]" gives [Undefined]. A single trailing comma adds
                    // nothing, so "[1,]" gives [1].
                    if (is(",")) {
                        items.push_back(node(K::Undefined, tok_.pos));
                        advance();
                        continue;
                    }
                    items.push_back(assignment(false));
                    if (!is(",")) break;
                    advance();
                }
                expect("]");
                return withKids(node(K::Array, at), std::move(items));
            }
            if (is("{")) {
                advance();
                auto n = node(K::Object, at);
                std::vector<NodePtr> values;
                while (!is("}")) {
                    // Keys go into names, in step with the values in kids. A numeric key is
                    // written back as its shortest text, so 1.50 becomes "1.5".
                    if (tok_.type == T::Name || tok_.type == T::String) {
                        n->names.push_back(tok_.text);
                    } else if (tok_.type == T::Number) {
                        char text[32];
                        auto end = std::to_chars(text, text + sizeof text, tok_.number).ptr;
                        n->names.emplace_back(text, end);
                    } else {
                        fail(tok_.pos, "expected a property name");
                    }
                    advance();
                    expect(":");
                    values.push_back(assignment(false));
                    if (!is(",")) break;
                    advance();
                }
                expect("}");
                return withKids(std::move(n), std::move(values));
            }
            break;
        default: break;
    }
    // Reached for any token that cannot begin an expression, so this always fails.
    unexpected();
}

}  // namespace ascompiler
