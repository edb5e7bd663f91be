/*
 * Turns the parsed program into one version 5 action block. Gen walks statements through
 * statement, forIn, switchStatement and jumpOut, and expressions through value, effect, call,
 * assign and update, writing each record through the ActionWriter w_ into out_. Jumps go to Labels
 * whose offsets resolve() fixes once the code is complete. Strings are gathered into pool_ while
 * the code is written, so run() prepends the ConstantPool record only at the end. controls_ holds
 * the enclosing loops, switches, with and tellTarget blocks that jumps must respect, and registers
 * 0 to 2 hold values between a read and the matching store.
 */
#include "CodeGen.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "flash/api/action/ActionCode.h"
#include "flash/api/action/ActionWriter.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/FlashBuffer.h"

namespace ascompiler {

namespace {

using flash::ActionCode;
using flash::ActionWriter;
using enum flash::ActionCode;

// The most data one record may carry. Every record, open block and the constant pool is checked
// against it and refused with fail; the messages give it as 65535 bytes.
constexpr size_t kMaxRecord = ActionWriter::kMaxRecord;

// Movie clip properties by the index GetProperty and SetProperty take.
int propertyIndex(std::string_view name) {
    // The position in this list is the index written: setProperty(mc, _alpha, 50) pushes 6.
    static constexpr std::string_view names[] = {
        "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
        "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
        "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
        "_ymouse"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
        if (names[i] == name) return i;
    // -1 for a name not in the list, which builtin refuses as not a movie clip property.
    return -1;
}

// Methods and functions that players of version 5 movies do not have.
bool laterMethod(std::string_view name) {
    // call refuses these only when the member key is a string literal node; a computed name such
    // as mc[m]() is not checked.
    static constexpr std::string_view names[] = {"beginFill",
                                                 "beginGradientFill",
                                                 "beginBitmapFill",
                                                 "endFill",
                                                 "lineStyle",
                                                 "lineGradientStyle",
                                                 "lineTo",
                                                 "moveTo",
                                                 "curveTo",
                                                 "clear",
                                                 "createEmptyMovieClip",
                                                 "createTextField",
                                                 "getNextHighestDepth",
                                                 "getInstanceAtDepth",
                                                 "getDepth",
                                                 "setMask",
                                                 "attachAudio",
                                                 "loadClip",
                                                 "addListener",
                                                 "removeListener"};
    for (auto n : names)
        if (n == name) return true;
    return false;
}

// Event handlers as properties: a version 5 player never calls them (clip events do that there).
bool laterHandler(std::string_view name) {
    // assign refuses storing into these only when the member key is a string literal node; a
    // computed key is not checked.
    static constexpr std::string_view names[] = {
        "onEnterFrame", "onPress",     "onRelease", "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver",
        "onDragOut",    "onMouseDown", "onMouseUp", "onMouseMove",      "onKeyDown",  "onKeyUp"};
    for (auto n : names)
        if (n == name) return true;
    return false;
}

// Refused by call only when called by plain name.
bool laterFunction(std::string_view name) {
    return name == "setInterval" || name == "clearInterval" || name == "setTimeout" || name == "clearTimeout";
}

// The player's built-in functions and methods of its global objects whose argument count is fixed:
// the player takes the arguments it knows, drops any others without a word and reads one left out
// as undefined, so a call with another count is refused.
struct Arity {
    // Matched against the identifier before the dot, so only calls written as Math.max(...) are
    // checked, not calls through another variable that holds Math.
    std::string_view object;  // empty for a global function
    std::string_view name;
    size_t least;
    size_t most;
};

// checkArgumentCount looks each call up here before any code for it is written. Math.max(1, 2, 3)
// is refused and parseInt(s, 16) passes; String() and Number() with no argument pass here and
// reach builtin.
constexpr Arity kArities[] = {
    {"Math", "abs", 1, 1},   {"Math", "acos", 1, 1},     {"Math", "asin", 1, 1},    {"Math", "atan", 1, 1},
    {"Math", "atan2", 2, 2}, {"Math", "ceil", 1, 1},     {"Math", "cos", 1, 1},     {"Math", "exp", 1, 1},
    {"Math", "floor", 1, 1}, {"Math", "log", 1, 1},      {"Math", "max", 2, 2},     {"Math", "min", 2, 2},
    {"Math", "pow", 2, 2},   {"Math", "random", 0, 0},   {"Math", "round", 1, 1},   {"Math", "sin", 1, 1},
    {"Math", "sqrt", 1, 1},  {"Math", "tan", 1, 1},      {"Key", "getAscii", 0, 0}, {"Key", "getCode", 0, 0},
    {"Key", "isDown", 1, 1}, {"Key", "isToggled", 1, 1}, {"Mouse", "hide", 0, 0},   {"Mouse", "show", 0, 0},
    {"", "isNaN", 1, 1},     {"", "isFinite", 1, 1},     {"", "parseFloat", 1, 1},  {"", "parseInt", 1, 2},
    {"", "escape", 1, 1},    {"", "unescape", 1, 1},     {"", "Number", 0, 1},      {"", "String", 0, 1},
    {"", "Boolean", 0, 1}};

// Builds the message from the range: Math.abs gives "takes 1 argument", Math.max "takes 2
// arguments" and parseInt "takes 1 to 2 arguments".
[[noreturn]] void refuseArgumentCount(const Pos& at, const std::string& callee, size_t least, size_t most) {
    std::string takes = least == most ? std::to_string(least) : std::to_string(least) + " to " + std::to_string(most);
    fail(at, callee + " takes " + takes + (least == 1 && most == 1 ? " argument" : " arguments"));
}

// count leaves out kids[0], the callee. Entries whose object or name differ, or whose range holds
// count, are skipped, so a call not in the table always passes and a listed one outside its range
// always fails.
void checkArgumentCount(const Node& call, const Pos& at, std::string_view object, std::string_view name) {
    size_t count = call.kids.size() - 1;
    for (const Arity& a : kArities) {
        if (a.object != object || a.name != name || (count >= a.least && count <= a.most)) continue;
        refuseArgumentCount(at, object.empty() ? std::string(name) : std::string(object) + "." + std::string(name),
                            a.least, a.most);
    }
}

// A label of the writer and the position of the code that made it, which resolve reports when a
// branch to it cannot be written.
struct Label {
    ActionWriter::Label id;
    Pos at;
};

class Gen {
public:
    std::vector<uint8_t> run(const std::vector<NodePtr>& program, const Pos& start);

private:
    // Loop and ForIn take both break and continue, Switch only break; With and Tell carry no
    // labels, as jumpOut refuses break and continue out of them.
    enum class Ctl { Loop, ForIn, Switch, With, Tell };
    struct Control {
        Ctl kind;
        // brk: where break jumps; cont: where continue jumps, null for a switch.
        Label* brk;
        Label* cont;
    };

    // records
    void op(int code) { w_.action(code); }
    void record(int code, const std::vector<uint8_t>& data, const Pos& at);
    // Writes x as two bytes, low byte first: 300 gives 0x2C then 0x01. Only the low 16 bits are
    // kept, so callers pass values up to 65535, such as a frame number minus one.
    static void word(std::vector<uint8_t>& v, size_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
    void pushString(const std::string& s, const Pos& at);
    void pushNumber(double d);
    void pushBool(bool b) { w_.pushBoolean(b); }
    void pushNull() { w_.pushNull(); }
    void pushUndefined() { w_.pushUndefined(); }
    void pushRegister(int r) { w_.pushRegister(r); }
    // The stored value stays on the stack, which is why memberRef pops after storing the key.
    void storeRegister(int r) { record(ACTION_STORE_REGISTER, {static_cast<uint8_t>(r)}, {}); }
    // labels_ is a deque, so the Label a returned pointer names stays in place as more are added.
    // resolve finds a label's position as labels_[id], so labels must be made only here, one entry
    // per writer label.
    Label* label(const Pos& at) { return &labels_.emplace_back(Label{w_.newLabel(), at}); }
    void bind(Label* l) { w_.bind(l->id); }
    void branch(int code, Label* l) { w_.branch(code, l->id); }
    // A record whose data ends with the size of the code that follows it.
    ActionWriter::Block openBlock(int code, const std::vector<uint8_t>& dataBeforeSize, const Pos& at);
    void closeBlock(const ActionWriter::Block& b, const Pos& at, const char* what);
    void resolve();

    // statements
    void hoist(const std::vector<NodePtr>& list);
    void statement(Node& s);
    void function(const Node& f, const std::string& name);
    void condFalse(Node& cond, Label* target);
    void forIn(Node& s);
    void switchStatement(Node& s);
    void jumpOut(Node& s);
    void enumCleanup(const Pos& at);

    // expressions
    void value(Node& e);
    void effect(Node& e);
    void binaryOp(const std::string& o);
    void call(Node& e, bool want);
    bool builtin(Node& e, bool& pushes);
    void arguments(Node& e);
    void update(Node& e, bool want);
    void assign(Node& e, bool want);
    void memberRef(Node& target);
    void frameArgument(Node& e, bool play);
    void levelString(Node& level);
    int method(Node& e, size_t index, int flags);

    flash::FlashBuffer out_{256};
    // Values pushed one after another share a push record.
    ActionWriter w_{out_, true};
    std::deque<Label> labels_;
    // Maps each pooled string to its position in pool_, the order the ConstantPool record lists
    // them.
    std::unordered_map<std::string, int> poolIndex_;
    std::vector<std::string> pool_;
    // Bytes of the ConstantPool data so far: 2 for the string count, then each string's length
    // plus its terminating zero, so "abc" adds 4.
    size_t poolBytes_ = 2;
    std::vector<Control> controls_;
    // Depth of the function bodies being written. forIn deletes its hidden variable only at depth
    // 0, where it is a timeline variable rather than a local.
    int functions_ = 0;
    // Counts hidden for-in variables over the whole block, so nested or later loops get distinct
    // names: __forin1, __forin2 and so on.
    int hidden_ = 0;
};

void Gen::record(int code, const std::vector<uint8_t>& data, const Pos& at) {
    // A record's data length has to fit the record's two-byte size field.
    if (data.size() > kMaxRecord) fail(at, "an action is longer than 65535 bytes");
    w_.record(code, data);
}

ActionWriter::Block Gen::openBlock(int code, const std::vector<uint8_t>& dataBeforeSize, const Pos& at) {
    // The two extra bytes are the code size that closeBlock writes at the end of the data.
    if (dataBeforeSize.size() + 2 > kMaxRecord) fail(at, "an action is longer than 65535 bytes");
    return w_.openBlock(code, dataBeforeSize);
}

void Gen::closeBlock(const ActionWriter::Block& b, const Pos& at, const char* what) {
    // Checked at close because only then is the size of the enclosed code known; what names the
    // construct in the message.
    if (!ActionWriter::recordFits(w_.blockSize(b))) fail(at, std::string(what) + " is longer than 65535 bytes");
    w_.closeBlock(b);
}

// Looks the string up in the pool first, and a string already pooled always uses its index. A new
// string joins the pool while the pool stays under 0xFFFF entries and its record within
// kMaxRecord; otherwise it is pushed inline.
void Gen::pushString(const std::string& s, const Pos& at) {
    auto it = poolIndex_.find(s);
    int index = -1;
    if (it != poolIndex_.end()) {
        index = it->second;
    } else if (pool_.size() < 0xFFFF && poolBytes_ + s.size() + 1 <= kMaxRecord) {
        index = static_cast<int>(pool_.size());
        pool_.push_back(s);
        poolIndex_.emplace(s, index);
        poolBytes_ += s.size() + 1;
    }
    if (index >= 0) {
        w_.pushConstant(index);
    } else {
        // An inline string also carries a type byte and a terminating zero, hence the 2.
        if (s.size() + 2 > kMaxRecord) fail(at, "a string is longer than 65534 bytes");
        // Template processing substitutes strings only before the first two-byte pool index of a
        // Push, so a string with a variable starts a Push of its own.
        if (s.find('{') != std::string::npos) w_.breakPush();
        w_.pushString(s);
    }
}

// Whole numbers in the 32-bit range are pushed as integers, so 7 and -2147483648 are integers.
// Everything else is a double: 2147483648, 1.5, NaN (which never equals its floor), infinity
// (outside the range), and -0, so that its sign survives.
void Gen::pushNumber(double d) {
    if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d))) {
        w_.pushInteger(static_cast<int32_t>(d));
        return;
    }
    w_.pushDouble(d);
}

// All branches are checked before any is written, so an error points at the label of the first bad
// one. unbound means a label that was never bound; otherwise the distance exceeds what a branch
// offset holds.
void Gen::resolve() {
    if (auto bad = w_.firstBadBranch()) {
        const Pos& at = labels_[static_cast<size_t>(bad->label)].at;
        if (bad->unbound) fail(at, "internal error: a branch leads nowhere");
        fail(at, "the code is too long for a branch (more than 32 KB)");
    }
    w_.resolveBranches();
}

// Hoisted functions come first, then the statements and the End action. Only after resolve is the
// pool complete, so it is written into a second buffer ahead of the code.
std::vector<uint8_t> Gen::run(const std::vector<NodePtr>& program, const Pos& start) {
    hoist(program);
    for (auto& s : program) statement(*s);
    op(ACTION_END);
    resolve();
    // A program that uses no strings gets no ConstantPool record at all.
    if (pool_.empty()) return out_.toBytes();
    std::vector<uint8_t> data;
    // The pool data is the string count followed by each string and a zero byte.
    word(data, pool_.size());
    for (auto& s : pool_) {
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
    }
    if (data.size() > kMaxRecord) fail(start, "too many strings for one constant pool");
    // Sized for the code, the pool data and the 3 bytes of the pool record's code and length.
    flash::FlashBuffer block(static_cast<int>(out_.getSize() + data.size() + 3));
    ActionWriter(block).record(ACTION_CONSTANT_POOL, data);
    block.writeFOB(out_);
    return block.toBytes();
}

// Function declarations take effect before the statements around them, also those of included
// files.
void Gen::hoist(const std::vector<NodePtr>& list) {
    // flag marks a declaration already written, so statement skips it. Only blocks with flag set,
    // those of included files, are entered, so a function declared inside an if body or a loop is
    // written where it stands.
    for (auto& s : list) {
        if (s->kind == K::FunctionDecl) {
            function(*s, s->str);
            s->flag = true;
        } else if (s->kind == K::Block && s->flag) {
            hoist(s->body);
        }
    }
}

// The DefineFunction data is the name (empty for a function expression), a zero, the parameter
// count as a word, and each parameter name with a zero; closeBlock writes the body size. controls_
// is emptied for the body and restored after it. So break or continue there cannot target a loop
// outside the function, and return counts only the function's own for-in loops.
void Gen::function(const Node& f, const std::string& name) {
    std::vector<uint8_t> data(name.begin(), name.end());
    data.push_back(0);
    word(data, f.names.size());
    for (auto& p : f.names) {
        data.insert(data.end(), p.begin(), p.end());
        data.push_back(0);
    }
    auto block = openBlock(ACTION_DEFINE_FUNCTION, data, f.pos);
    auto saved = std::move(controls_);
    controls_.clear();
    ++functions_;
    hoist(f.body);
    for (auto& s : f.body) statement(*s);
    --functions_;
    controls_ = std::move(saved);
    closeBlock(block, f.pos, "a function body");
}

// Branches to target when cond is false. For !x the Not is left out and x itself is tested, so if
// (!a) jumps when a is true instead of writing Not twice.
void Gen::condFalse(Node& cond, Label* target) {
    if (cond.kind == K::Unary && cond.str == "!") {
        value(*cond.kids[0]);
    } else {
        value(cond);
        op(ACTION_NOT);
    }
    branch(ACTION_IF, target);
}

// Pops values until it pops a null. Each turn pushes null, compares it with the top value, which
// Equals2 consumes, and loops while they differ. After a full enumeration only the null is left,
// so just that is popped; after an early exit the names not reached go too.
void Gen::enumCleanup(const Pos& at) {
    // Enumerate leaves the names it has not handed out above a null.
    Label* again = label(at);
    bind(again);
    pushNull();
    op(ACTION_EQUALS2);
    op(ACTION_NOT);
    branch(ACTION_IF, again);
}

void Gen::statement(Node& s) {
    switch (s.kind) {
        case K::Empty: return;
        case K::Block:
            for (auto& b : s.body) statement(*b);
            return;
        case K::ExprStmt: effect(*s.kids[0]); return;
        // A declaration with a value uses DefineLocal with name and value. One without, such as
        // each name of var d, e;, uses DefineLocal2 with the name alone.
        case K::Var:
            for (size_t i = 0; i < s.names.size(); ++i) {
                pushString(s.names[i], s.pos);
                if (s.kids[i]) {
                    value(*s.kids[i]);
                    op(ACTION_DEFINE_LOCAL);
                } else {
                    op(ACTION_DEFINE_LOCAL2);
                }
            }
            return;
        case K::FunctionDecl:
            // Already written by hoist when flag is set.
            if (!s.flag) function(s, s.str);
            return;
        // The test jumps to otherwise when false; with an else, the then branch ends in a jump
        // over it to end.
        case K::If: {
            Label* otherwise = label(s.pos);
            condFalse(*s.kids[0], otherwise);
            statement(*s.kids[1]);
            if (s.kids[2]) {
                Label* end = label(s.pos);
                branch(ACTION_JUMP, end);
                bind(otherwise);
                statement(*s.kids[2]);
                bind(end);
            } else {
                bind(otherwise);
            }
            return;
        }
        // continue jumps to top, so the condition is tested again; break and a false condition
        // reach end.
        case K::While: {
            Label* top = label(s.pos);
            Label* end = label(s.pos);
            bind(top);
            condFalse(*s.kids[0], end);
            controls_.push_back({Ctl::Loop, end, top});
            statement(*s.kids[1]);
            controls_.pop_back();
            branch(ACTION_JUMP, top);
            bind(end);
            return;
        }
        // The body runs once before the test. continue goes to next, the test, and If jumps back
        // to top while the condition is true.
        case K::DoWhile: {
            Label* top = label(s.pos);
            Label* next = label(s.pos);
            Label* end = label(s.pos);
            bind(top);
            controls_.push_back({Ctl::Loop, end, next});
            statement(*s.kids[0]);
            controls_.pop_back();
            bind(next);
            value(*s.kids[1]);
            branch(ACTION_IF, top);
            bind(end);
            return;
        }
        // The initializer runs once, before top. continue goes to next, the update; without a
        // condition the loop ends only through break, return or a jump out.
        case K::For: {
            if (s.kids[0]) statement(*s.kids[0]);
            Label* top = label(s.pos);
            Label* next = label(s.pos);
            Label* end = label(s.pos);
            bind(top);
            if (s.kids[1]) condFalse(*s.kids[1], end);
            controls_.push_back({Ctl::Loop, end, next});
            statement(*s.kids[3]);
            controls_.pop_back();
            bind(next);
            if (s.kids[2]) effect(*s.kids[2]);
            branch(ACTION_JUMP, top);
            bind(end);
            return;
        }
        case K::ForIn: forIn(s); return;
        case K::Switch: switchStatement(s); return;
        case K::Break:
        case K::Continue:
        case K::Return: jumpOut(s); return;
        case K::With: {
            value(*s.kids[0]);
            // The With record's size covers the body, and the player applies the object to the
            // actions inside it. break and continue cannot leave the block, while return can.
            auto block = openBlock(ACTION_WITH, {}, s.pos);
            controls_.push_back({Ctl::With, nullptr, nullptr});
            statement(*s.kids[1]);
            controls_.pop_back();
            closeBlock(block, s.pos, "a with block");
            return;
        }
        case K::IfFrameLoaded: {
            // The player skips the block's actions, counted, while the frame is not loaded.
            Node& frame = *s.kids[0];
            // A literal whole frame from 1 to 65536 goes into WaitForFrame as frame minus one, so
            // ifFrameLoaded(1) writes 0. Any other frame is computed onto the stack for
            // WaitForFrame2.
            bool constant = frame.kind == K::Number && frame.number >= 1 && frame.number <= 65536 &&
                            frame.number == std::floor(frame.number);
            std::vector<uint8_t> data;
            if (constant) {
                word(data, static_cast<size_t>(frame.number - 1));
            } else {
                value(frame);
            }
            // The last data byte is the skip count. It is written as 0 and patched at countAt once
            // the block's action count is known; one byte holds at most 255.
            data.push_back(0);
            record(constant ? ACTION_WAIT_FOR_FRAME : ACTION_WAIT_FOR_FRAME2, data, s.pos);
            const int countAt = w_.size() - 1;
            const int start = w_.size();
            statement(*s.kids[1]);
            const int count = w_.recordsSince(start);
            if (count > 255) fail(s.pos, "an ifFrameLoaded block holds more than 255 actions");
            w_.patchByte(countAt, count);
            return;
        }
        case K::TellTarget: {
            Node& target = *s.kids[0];
            // A literal target goes into SetTarget; a computed one, like tellTarget(t), is pushed
            // for SetTarget2. After the body, SetTarget with an empty name returns to the original
            // timeline. A break, continue or return inside would skip that, so jumpOut refuses
            // them.
            if (target.kind == K::String) {
                std::vector<uint8_t> data(target.str.begin(), target.str.end());
                data.push_back(0);
                record(ACTION_SET_TARGET, data, target.pos);
            } else {
                value(target);
                op(ACTION_SET_TARGET2);
            }
            controls_.push_back({Ctl::Tell, nullptr, nullptr});
            statement(*s.kids[1]);
            controls_.pop_back();
            record(ACTION_SET_TARGET, {0}, s.pos);
            return;
        }
        default: fail(s.pos, "internal error: not a statement");
    }
}

// Enumerate leaves a null below the property names. Each turn duplicates the top name and compares
// the copy with null, leaving when it is the null; otherwise it pushes the variable name, swaps,
// and sets the variable to the name, consuming it. The normal exit and break both reach end, where
// enumCleanup removes what is left, and continue returns to loop for the next name.
void Gen::forIn(Node& s) {
    Node& target = *s.kids[0];
    Node& object = *s.kids[1];
    std::string name;
    // var k in o declares k as a local first, without a value; a plain name is set as it stands,
    // and any other target is refused.
    if (target.kind == K::Var) {
        name = target.names[0];
        pushString(name, target.pos);
        op(ACTION_DEFINE_LOCAL2);
    } else if (target.kids[0]->kind == K::Ident) {
        name = target.kids[0]->str;
    } else {
        fail(target.pos, "for-in needs a variable name before 'in'");
    }
    // Enumerate takes the name of a variable; any other object goes through a hidden one.
    std::string hidden;
    // For for (q in source()), the call result is stored in __forinN and enumerated by that name.
    // Outside functions it is deleted afterwards, and the result that Delete2 pushes is popped.
    if (object.kind == K::Ident) {
        pushString(object.str, object.pos);
    } else {
        hidden = "__forin" + std::to_string(++hidden_);
        pushString(hidden, s.pos);
        value(object);
        op(ACTION_DEFINE_LOCAL);
        pushString(hidden, s.pos);
    }
    op(ACTION_ENUMERATE);
    Label* loop = label(s.pos);
    Label* end = label(s.pos);
    bind(loop);
    op(ACTION_PUSH_DUPLICATE);
    pushNull();
    op(ACTION_EQUALS2);
    branch(ACTION_IF, end);
    pushString(name, target.pos);
    op(ACTION_STACK_SWAP);
    op(ACTION_SET_VARIABLE);
    controls_.push_back({Ctl::ForIn, end, loop});
    statement(*s.kids[2]);
    controls_.pop_back();
    branch(ACTION_JUMP, loop);
    bind(end);
    enumCleanup(s.pos);
    if (!hidden.empty() && functions_ == 0) {
        pushString(hidden, s.pos);
        op(ACTION_DELETE2);
        op(ACTION_POP);
    }
}

// The value tested stays on the stack while each non-default case is evaluated in order,
// duplicated and compared. A match jumps to its stub, which pops the value and jumps to the case
// body; no match pops it and jumps to the default body or end. Bodies are laid out in source
// order, so cases fall through: switch (5) traces "default first" then "fell". As the value is
// popped before any body runs, break and continue leave nothing behind.
void Gen::switchStatement(Node& s) {
    value(*s.kids[0]);
    std::vector<Label*> stubs, bodies;
    Label* end = label(s.pos);
    Label* otherwise = end;
    for (size_t i = 1; i < s.kids.size(); ++i) {
        Node& c = *s.kids[i];
        // stubs[i] stays null for the default case, which has no test.
        bodies.push_back(label(c.pos));
        stubs.push_back(nullptr);
        if (c.flag) {
            otherwise = bodies.back();
            continue;
        }
        stubs.back() = label(c.pos);
        // Version 5 players compare with ==, having no strict equality.
        op(ACTION_PUSH_DUPLICATE);
        value(*c.kids[0]);
        op(ACTION_EQUALS2);
        branch(ACTION_IF, stubs.back());
    }
    op(ACTION_POP);
    branch(ACTION_JUMP, otherwise);
    for (size_t i = 0; i < stubs.size(); ++i) {
        if (!stubs[i]) continue;
        bind(stubs[i]);
        op(ACTION_POP);
        branch(ACTION_JUMP, bodies[i]);
    }
    controls_.push_back({Ctl::Switch, end, nullptr});
    for (size_t i = 1; i < s.kids.size(); ++i) {
        bind(bodies[i - 1]);
        for (auto& b : s.kids[i]->body) statement(*b);
    }
    controls_.pop_back();
    bind(end);
}

// A return counts every for-in of the function, as controls_ holds only those; a break or continue
// counts only the for-in loops between it and its target.
void Gen::jumpOut(Node& s) {
    const char* what = s.kind == K::Break ? "break" : s.kind == K::Continue ? "continue" : "return";
    int crossed = 0;  // for-in loops left, whose names must be taken off the stack
    if (s.kind == K::Return) {
        for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
            if (it->kind == Ctl::Tell) fail(s.pos, "return cannot leave a tellTarget block");
            if (it->kind == Ctl::ForIn) ++crossed;
        }
        if (!s.kids.empty())
            value(*s.kids[0]);
        else
            pushUndefined();
        // The return value would sit above the enumeration names, so it waits in register 0 while
        // each crossed loop's names and null are popped. return k inside one for-in writes
        // StoreRegister 0, Pop, one cleanup loop, then pushes register 0.
        if (crossed) {
            storeRegister(0);
            op(ACTION_POP);
            for (int i = 0; i < crossed; ++i) enumCleanup(s.pos);
            pushRegister(0);
        }
        op(ACTION_RETURN);
        return;
    }
    // Walks outward from the innermost construct. The first loop, for-in or (for break) switch is
    // the target; a with or tellTarget met first is refused; for-ins passed on the way are
    // cleaned. A break in a for-in's own body targets that for-in and crosses none, since its end
    // runs the cleanup. A continue in a switch inside a loop passes the switch, whose value is
    // already popped.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (it->kind == Ctl::With || it->kind == Ctl::Tell)
            fail(s.pos,
                 std::string(what) + " cannot leave a " + (it->kind == Ctl::With ? "with" : "tellTarget") + " block");
        bool target =
            it->kind == Ctl::Loop || it->kind == Ctl::ForIn || (it->kind == Ctl::Switch && s.kind == K::Break);
        if (target) {
            for (int i = 0; i < crossed; ++i) enumCleanup(s.pos);
            branch(ACTION_JUMP, s.kind == K::Break ? it->brk : it->cont);
            return;
        }
        if (it->kind == Ctl::ForIn) ++crossed;
    }
    fail(s.pos, std::string(what) + (s.kind == K::Break ? " outside a loop or switch" : " outside a loop"));
}

// Evaluates e for its side effects only and leaves the stack as it was. Assignments, updates and
// calls are told not to leave a result; anything else is computed and popped.
void Gen::effect(Node& e) {
    switch (e.kind) {
        case K::Assign: assign(e, false); return;
        case K::Update: update(e, false); return;
        case K::Call: call(e, false); return;
        case K::Comma:
            effect(*e.kids[0]);
            effect(*e.kids[1]);
            return;
        default: value(e); op(ACTION_POP);
    }
}

// Writes the action for a binary operator whose operands are already pushed, left below right.
// Only less-than exists, so a > b swaps to b < a, a <= b becomes not b < a, and a >= b becomes not
// a < b: 2 >= 2 is not false, true.
void Gen::binaryOp(const std::string& o) {
    if (o == "+")
        op(ACTION_ADD2);
    else if (o == "-")
        op(ACTION_SUBTRACT);
    else if (o == "*")
        op(ACTION_MULTIPLY);
    else if (o == "/")
        op(ACTION_DIVIDE);
    else if (o == "%")
        op(ACTION_MODULO);
    else if (o == "==")
        op(ACTION_EQUALS2);
    else if (o == "!=") {
        op(ACTION_EQUALS2);
        op(ACTION_NOT);
    } else if (o == "<")
        op(ACTION_LESS2);
    else if (o == ">") {
        op(ACTION_STACK_SWAP);
        op(ACTION_LESS2);
    } else if (o == "<=") {
        op(ACTION_STACK_SWAP);
        op(ACTION_LESS2);
        op(ACTION_NOT);
    } else if (o == ">=") {
        op(ACTION_LESS2);
        op(ACTION_NOT);
    } else if (o == "&")
        op(ACTION_BIT_AND);
    else if (o == "|")
        op(ACTION_BIT_OR);
    else if (o == "^")
        op(ACTION_BIT_XOR);
    else if (o == "<<")
        op(ACTION_BIT_LSHIFT);
    else if (o == ">>")
        op(ACTION_BIT_RSHIFT);
    else if (o == ">>>")
        op(ACTION_BIT_URSHIFT);
}

// Writes code that leaves exactly one value, that of e, on the stack.
void Gen::value(Node& e) {
    switch (e.kind) {
        case K::Number: pushNumber(e.number); return;
        case K::String: pushString(e.str, e.pos); return;
        case K::True: pushBool(true); return;
        case K::False: pushBool(false); return;
        case K::Null: pushNull(); return;
        case K::Undefined: pushUndefined(); return;
        case K::This:
            pushString("this", e.pos);
            op(ACTION_GET_VARIABLE);
            return;
        case K::Ident:
            // newline, NaN and Infinity become constants rather than variable reads.
            if (e.str == "newline") {
                pushString("\n", e.pos);
            } else if (e.str == "NaN") {
                pushNumber(std::numeric_limits<double>::quiet_NaN());
            } else if (e.str == "Infinity") {
                pushNumber(std::numeric_limits<double>::infinity());
            } else {
                if (e.str == "_global") fail(e.pos, "_global needs a version 6 player");
                pushString(e.str, e.pos);
                op(ACTION_GET_VARIABLE);
            }
            return;
        case K::Array:
            // Elements are pushed last first, then their count: [1, 2] pushes 2, 1, 2 before
            // InitArray.
            for (auto it = e.kids.rbegin(); it != e.kids.rend(); ++it) value(**it);
            pushNumber(static_cast<double>(e.kids.size()));
            op(ACTION_INIT_ARRAY);
            return;
        case K::Object:
            // Pairs are pushed from the last, name then value, then the pair count: {a: 1, b: 2}
            // pushes "b", 2, "a", 1, 2.
            for (size_t i = e.kids.size(); i-- > 0;) {
                pushString(e.names[i], e.pos);
                value(*e.kids[i]);
            }
            pushNumber(static_cast<double>(e.kids.size()));
            op(ACTION_INIT_OBJECT);
            return;
        case K::Function: function(e, ""); return;
        case K::Member:
            value(*e.kids[0]);
            value(*e.kids[1]);
            op(ACTION_GET_MEMBER);
            return;
        case K::Call: call(e, true); return;
        // Arguments come first. A plain name uses NewObject, and a member uses NewMethod with
        // object and key. Any other constructor value uses NewMethod with an undefined name, which
        // invokes the object itself.
        case K::New: {
            arguments(e);
            Node& ctor = *e.kids[0];
            if (ctor.kind == K::Ident) {
                pushString(ctor.str, ctor.pos);
                op(ACTION_NEW_OBJECT);
            } else if (ctor.kind == K::Member) {
                value(*ctor.kids[0]);
                value(*ctor.kids[1]);
                op(ACTION_NEW_METHOD);
            } else {
                value(ctor);
                pushUndefined();
                op(ACTION_NEW_METHOD);
            }
            return;
        }
        case K::Unary: {
            Node& x = *e.kids[0];
            const std::string& o = e.str;
            // A negated literal is folded: -7 is pushed as -7, while -(2 + 3) multiplies by -1.
            if (o == "-" && x.kind == K::Number) {
                pushNumber(-x.number);
            } else if (o == "delete") {
                // delete of a member deletes from its object, and delete of a name deletes the
                // variable. Anything else is evaluated for its effects and yields true.
                if (x.kind == K::Member) {
                    value(*x.kids[0]);
                    value(*x.kids[1]);
                    op(ACTION_DELETE);
                } else if (x.kind == K::Ident) {
                    pushString(x.str, x.pos);
                    op(ACTION_DELETE2);
                } else {
                    effect(x);
                    pushBool(true);
                }
            } else if (o == "void") {
                effect(x);
                pushUndefined();
            } else {
                value(x);
                if (o == "typeof")
                    op(ACTION_TYPE_OF);
                else if (o == "!")
                    op(ACTION_NOT);
                else if (o == "+")
                    op(ACTION_TO_NUMBER);
                else if (o == "~") {
                    // ~x is written as x ^ -1: ~5 gives -6.
                    pushNumber(-1);
                    op(ACTION_BIT_XOR);
                } else {  // "-"
                    pushNumber(-1);
                    op(ACTION_MULTIPLY);
                }
            }
            return;
        }
        case K::Update: update(e, true); return;
        case K::Binary:
            value(*e.kids[0]);
            value(*e.kids[1]);
            binaryOp(e.str);
            return;
        // The left value is duplicated and the copy tested, inverted for &&. A jump leaves the
        // left value as the result; otherwise it is popped and the right side evaluated. 0 || "x"
        // pops 0 and pushes "x", while false && hit() jumps without calling hit.
        case K::Logical: {
            Label* end = label(e.pos);
            value(*e.kids[0]);
            op(ACTION_PUSH_DUPLICATE);
            if (e.str == "&&") op(ACTION_NOT);
            branch(ACTION_IF, end);
            op(ACTION_POP);
            value(*e.kids[1]);
            bind(end);
            return;
        }
        case K::Conditional: {
            Label* otherwise = label(e.pos);
            Label* end = label(e.pos);
            // condFalse consumes the test, so only the chosen branch's value remains at end.
            condFalse(*e.kids[0], otherwise);
            value(*e.kids[1]);
            branch(ACTION_JUMP, end);
            bind(otherwise);
            value(*e.kids[2]);
            bind(end);
            return;
        }
        case K::Assign: assign(e, true); return;
        case K::Comma:
            effect(*e.kids[0]);
            value(*e.kids[1]);
            return;
        default: fail(e.pos, "internal error: not an expression");
    }
}

// Last argument first, as the player pops them first to last; so they are also evaluated last to
// first.
void Gen::arguments(Node& e) {
    // The count comes after the arguments: f(1, 2) pushes 2, 1, then 2.
    for (size_t i = e.kids.size(); i-- > 1;) value(*e.kids[i]);
    pushNumber(static_cast<double>(e.kids.size() - 1));
}

// Leaves the object and the key of a member target on the stack, the object in register 1 and a
// computed key in register 2, for a second look-up before anything can call code that uses them.
void Gen::memberRef(Node& target) {
    // Traced for o[k]: o is pushed, then k, which is stored in register 2 and popped. o, now on
    // top, goes to register 1, and k is pushed again, then o and k once more for GetMember,
    // leaving o, k, o[k]. So k is evaluated once: a[k++] += 10 raises k from 0 to 1 only.
    value(*target.kids[0]);
    Node& key = *target.kids[1];
    if (key.kind == K::String) {
        storeRegister(1);
        pushString(key.str, key.pos);
    } else {
        value(key);
        storeRegister(2);
        op(ACTION_POP);
        storeRegister(1);
        pushRegister(2);
    }
    pushRegister(1);
    if (key.kind == K::String)
        pushString(key.str, key.pos);
    else
        pushRegister(2);
    op(ACTION_GET_MEMBER);
}

void Gen::update(Node& e, bool want) {
    Node& t = *e.kids[0];
    uint8_t step = e.str == "++" ? ACTION_INCREMENT : ACTION_DECREMENT;
    bool prefix = e.flag;
    // For a member target, memberRef leaves object, key and old value. A wanted postfix result is
    // the old value converted to a number and kept in register 0 before stepping; a prefix or
    // unwanted one steps first and keeps the new value. With o.n equal to 1, o.n++ sets 2 and
    // yields 1.
    if (t.kind == K::Member) {
        memberRef(t);
        if (want && !prefix) {
            op(ACTION_TO_NUMBER);
            storeRegister(0);
            op(step);
        } else {
            op(step);
            if (want) storeRegister(0);
        }
        op(ACTION_SET_MEMBER);
        if (want) pushRegister(0);
        return;
    }
    // A variable by name, or by the name eval computes.
    auto pushName = [&] {
        if (t.kind == K::Ident)
            pushString(t.str, t.pos);
        else
            value(*t.kids[1]);
    };
    if (t.kind == K::Ident && t.str == "_global") fail(t.pos, "_global needs a version 6 player");
    if (want && !prefix) {
        // A plain name is pushed twice, once for SetVariable and once for GetVariable. A name
        // computed by eval is pushed once and duplicated, so eval("w1")++ evaluates the name once;
        // with w1 at 7 it yields 7 and leaves 8.
        pushName();
        if (t.kind == K::Ident)
            pushString(t.str, t.pos);
        else
            op(ACTION_PUSH_DUPLICATE);
        op(ACTION_GET_VARIABLE);
        op(ACTION_TO_NUMBER);
        storeRegister(0);
        op(step);
        op(ACTION_SET_VARIABLE);
        pushRegister(0);
        return;
    }
    pushName();
    if (t.kind == K::Ident)
        pushString(t.str, t.pos);
    else
        op(ACTION_PUSH_DUPLICATE);
    op(ACTION_GET_VARIABLE);
    op(step);
    if (want) storeRegister(0);
    op(ACTION_SET_VARIABLE);
    if (want) pushRegister(0);
}

// Pushes the target, then for a compound operator also its current value, then the new value,
// applies the operator and stores; register 0 carries a wanted result past the store. o is the
// operator without its "=": "+=" gives "+", ">>>=" gives ">>>". In var c = (x = 7) + 1, the inner
// assignment keeps 7 in register 0, stores it and pushes it back, so c is 8.
void Gen::assign(Node& e, bool want) {
    Node& t = *e.kids[0];
    Node& v = *e.kids[1];
    bool compound = e.str != "=";
    std::string o = compound ? e.str.substr(0, e.str.size() - 1) : "";
    uint8_t store = ACTION_SET_VARIABLE;
    if (t.kind == K::Member) {
        Node& key = *t.kids[1];
        if (key.kind == K::String && laterHandler(key.str))
            fail(key.pos, key.str + " handlers need a version 6 player; use a clip event");
        store = ACTION_SET_MEMBER;
        // Only a compound assignment reads the member first, so only it needs memberRef; a plain
        // one pushes object and key as they are.
        if (compound) {
            memberRef(t);
        } else {
            value(*t.kids[0]);
            value(*t.kids[1]);
        }
    } else if (t.kind == K::Ident) {
        if (t.str == "_global") fail(t.pos, "_global needs a version 6 player");
        pushString(t.str, t.pos);
        if (compound) {
            pushString(t.str, t.pos);
            op(ACTION_GET_VARIABLE);
        }
    } else {  // eval(name)
        value(*t.kids[1]);
        if (compound) {
            op(ACTION_PUSH_DUPLICATE);
            op(ACTION_GET_VARIABLE);
        }
    }
    value(v);
    if (compound) binaryOp(o);
    if (want) storeRegister(0);
    op(store);
    if (want) pushRegister(0);
}

// Returns flags with 1 added for "GET" or 2 for "POST", compared without regard to case, or
// unchanged when the call has no argument at index. Anything else, a computed value included, is
// refused. loadVariables(url, mc, "post") gives 0x80 | 0x40 | 2, which is 0xC2.
int Gen::method(Node& e, size_t index, int flags) {
    if (e.kids.size() <= index) return flags;
    Node& m = *e.kids[index];
    const std::string upper = m.kind == K::String ? flash::asciiUpperCase(m.str) : std::string();
    if (upper == "GET") return flags | 1;
    if (upper == "POST") return flags | 2;
    fail(m.pos, "the method must be \"GET\" or \"POST\"");
}

void Gen::frameArgument(Node& e, bool play) {
    // kids holds the callee and exactly one frame; a second argument would be a scene.
    if (e.kids.size() != 2) fail(e.kids[0]->pos, e.kids.size() > 2 ? "scenes are not supported" : "a frame is needed");
    Node& f = *e.kids[1];
    // A literal whole frame becomes GotoFrame with frame minus one (gotoAndStop(3) writes 2), and
    // a string becomes GotoLabel; gotoAndPlay adds Play after either. Anything else is computed
    // for GotoFrame2, whose byte 1 means play.
    if (f.kind == K::Number && f.number >= 1 && f.number <= 65536 && f.number == std::floor(f.number)) {
        std::vector<uint8_t> data;
        word(data, static_cast<size_t>(f.number - 1));
        record(ACTION_GOTO_FRAME, data, f.pos);
        if (play) op(ACTION_PLAY);
    } else if (f.kind == K::String) {
        std::vector<uint8_t> data(f.str.begin(), f.str.end());
        data.push_back(0);
        record(ACTION_GOTO_LABEL, data, f.pos);
        if (play) op(ACTION_PLAY);
    } else {
        value(f);
        record(ACTION_GOTO_FRAME2, {static_cast<uint8_t>(play ? 1 : 0)}, f.pos);
    }
}

void Gen::levelString(Node& level) {
    // A literal whole number below 1e9 is joined at compile time, so 2 gives "_level2". Anything
    // else is appended to "_level" by StringAdd at run time.
    if (level.kind == K::Number && level.number >= 0 && level.number == std::floor(level.number) &&
        level.number < 1e9) {
        pushString("_level" + std::to_string(static_cast<long>(level.number)), level.pos);
    } else {
        pushString("_level", level.pos);
        value(level);
        op(ACTION_STRING_ADD);
    }
}

// The global functions that are actions of their own. False when the name is none of them.
bool Gen::builtin(Node& e, bool& pushes) {
    const std::string& n = e.kids[0]->str;
    size_t argc = e.kids.size() - 1;
    auto arity = [&](size_t lo, size_t hi) {
        if (argc < lo || argc > hi) refuseArgumentCount(e.kids[0]->pos, n, lo, hi);
    };
    auto arg = [&](size_t i) -> Node& { return *e.kids[i]; };
    struct Simple {
        std::string_view name;
        size_t args;
        ActionCode code;
        bool pushes;
    };
    // Each of these takes exactly its count of arguments, pushed first to last, then its one
    // action; pushes marks those that leave a result. set(name, value) thus pushes the name and
    // the value for SetVariable.
    static constexpr Simple simple[] = {{"trace", 1, ACTION_TRACE, false},
                                        {"play", 0, ACTION_PLAY, false},
                                        {"stop", 0, ACTION_STOP, false},
                                        {"nextFrame", 0, ACTION_NEXT_FRAME, false},
                                        {"prevFrame", 0, ACTION_PREVIOUS_FRAME, false},
                                        {"toggleHighQuality", 0, ACTION_TOGGLE_QUALITY, false},
                                        {"stopAllSounds", 0, ACTION_STOP_SOUNDS, false},
                                        {"stopDrag", 0, ACTION_END_DRAG, false},
                                        {"removeMovieClip", 1, ACTION_REMOVE_SPRITE, false},
                                        {"getTimer", 0, ACTION_GET_TIME, true},
                                        {"random", 1, ACTION_RANDOM_NUMBER, true},
                                        {"int", 1, ACTION_TO_INTEGER, true},
                                        {"chr", 1, ACTION_ASCII_TO_CHAR, true},
                                        {"ord", 1, ACTION_CHAR_TO_ASCII, true},
                                        {"mbchr", 1, ACTION_MB_ASCII_TO_CHAR, true},
                                        {"mbord", 1, ACTION_MB_CHAR_TO_ASCII, true},
                                        {"substring", 3, ACTION_STRING_EXTRACT, true},
                                        {"mbsubstring", 3, ACTION_MB_STRING_EXTRACT, true},
                                        {"length", 1, ACTION_STRING_LENGTH, true},
                                        {"mblength", 1, ACTION_MB_STRING_LENGTH, true},
                                        {"targetPath", 1, ACTION_TARGET_PATH, true},
                                        {"eval", 1, ACTION_GET_VARIABLE, true},
                                        {"set", 2, ACTION_SET_VARIABLE, false}};
    for (auto& s : simple) {
        if (s.name != n) continue;
        arity(s.args, s.args);
        for (size_t i = 1; i <= argc; ++i) value(arg(i));
        op(s.code);
        pushes = s.pushes;
        return true;
    }
    pushes = false;
    // Only the one-argument forms become conversions; String() and Number() with no argument fall
    // through to an ordinary call.
    if ((n == "String" || n == "Number") && argc == 1) {
        value(arg(1));
        op(n == "String" ? ACTION_TO_STRING : ACTION_TO_NUMBER);
        pushes = true;
        return true;
    }
    if (n == "gotoAndPlay" || n == "gotoAndStop") {
        frameArgument(e, n == "gotoAndPlay");
        return true;
    }
    if (n == "nextScene" || n == "prevScene") fail(e.kids[0]->pos, "scenes are not supported");
    if (n == "getURL") {
        arity(1, 3);
        // A literal URL with at most a literal window needs no stack and fits GetURL, URL and
        // window each ending with a zero. A method or a computed part takes GetURL2, with an empty
        // window when none is given.
        bool constant = arg(1).kind == K::String && (argc < 2 || arg(2).kind == K::String) && argc < 3;
        if (constant) {
            std::vector<uint8_t> data(arg(1).str.begin(), arg(1).str.end());
            data.push_back(0);
            if (argc == 2) data.insert(data.end(), arg(2).str.begin(), arg(2).str.end());
            data.push_back(0);
            record(ACTION_GET_URL, data, e.pos);
        } else {
            value(arg(1));
            if (argc >= 2)
                value(arg(2));
            else
                pushString("", e.pos);
            record(ACTION_GET_URL2, {static_cast<uint8_t>(method(e, 3, 0))}, e.pos);
        }
        return true;
    }
    if (n == "loadMovie" || n == "loadVariables" || n == "loadMovieNum" || n == "loadVariablesNum") {
        arity(2, 3);
        bool level = n.ends_with("Num");
        value(arg(1));
        if (level)
            levelString(arg(2));
        else
            value(arg(2));
        // 0x80 marks a variables load and 0x40 a target that is a clip rather than a level; the
        // method bits come from the third argument.
        int flags = (n.starts_with("loadVariables") ? 0x80 : 0) | (level ? 0 : 0x40);
        record(ACTION_GET_URL2, {static_cast<uint8_t>(method(e, 3, flags))}, e.pos);
        return true;
    }
    if (n == "unloadMovie" || n == "unloadMovieNum") {
        arity(1, 1);
        // An unload is a load of the empty URL, into the clip with flag 0x40 or into the level.
        pushString("", e.pos);
        if (n == "unloadMovieNum")
            levelString(arg(1));
        else
            value(arg(1));
        record(ACTION_GET_URL2, {static_cast<uint8_t>(n == "unloadMovie" ? 0x40 : 0)}, e.pos);
        return true;
    }
    if (n == "fscommand") {
        arity(1, 2);
        // When both parts are literal, GetURL gets "FSCommand:" joined to the command at compile
        // time. Otherwise the prefix is added by StringAdd and GetURL2 sends it.
        if (arg(1).kind == K::String && (argc < 2 || arg(2).kind == K::String)) {
            std::string url = "FSCommand:" + arg(1).str;
            std::vector<uint8_t> data(url.begin(), url.end());
            data.push_back(0);
            if (argc == 2) data.insert(data.end(), arg(2).str.begin(), arg(2).str.end());
            data.push_back(0);
            record(ACTION_GET_URL, data, e.pos);
        } else {
            pushString("FSCommand:", e.pos);
            value(arg(1));
            op(ACTION_STRING_ADD);
            if (argc == 2)
                value(arg(2));
            else
                pushString("", e.pos);
            record(ACTION_GET_URL2, {0}, e.pos);
        }
        return true;
    }
    if (n == "duplicateMovieClip") {
        arity(3, 3);
        value(arg(1));
        value(arg(2));
        value(arg(3));
        // Script-made clips live above the depths of the timeline's own.
        pushNumber(16384);
        // duplicateMovieClip("mc", "copy", 5) thus asks for depth 16389.
        op(ACTION_ADD2);
        op(ACTION_CLONE_SPRITE);
        return true;
    }
    if (n == "setProperty" || n == "getProperty") {
        bool set = n == "setProperty";
        arity(set ? 3 : 2, set ? 3 : 2);
        Node& p = arg(2);
        int index = -1;
        // The property is given by name, as _x or "_x", or as a literal index from 0 to 21. The
        // stack then holds the target, the index and, for setProperty, the value.
        if (p.kind == K::Ident || p.kind == K::String)
            index = propertyIndex(p.str);
        else if (p.kind == K::Number && p.number >= 0 && p.number < 22 && p.number == std::floor(p.number))
            index = static_cast<int>(p.number);
        if (index < 0) fail(p.pos, "not a movie clip property");
        value(arg(1));
        pushNumber(index);
        if (set) value(arg(3));
        op(set ? ACTION_SET_PROPERTY : ACTION_GET_PROPERTY);
        pushes = !set;
        return true;
    }
    if (n == "startDrag") {
        // The four bounds are pushed with flag 1, or flag 0 alone, then the second argument (0
        // when omitted), then the target on top.
        if (argc != 1 && argc != 2 && argc != 6) fail(e.kids[0]->pos, "startDrag takes 1, 2 or 6 arguments");
        if (argc == 6) {
            for (size_t i = 3; i <= 6; ++i) value(arg(i));
            pushNumber(1);
        } else {
            pushNumber(0);
        }
        if (argc >= 2)
            value(arg(2));
        else
            pushNumber(0);
        value(arg(1));
        op(ACTION_START_DRAG);
        return true;
    }
    if (n == "call") {
        arity(1, 1);
        value(arg(1));
        record(ACTION_CALL, {}, e.pos);
        return true;
    }
    if (n == "getVersion" && argc == 0) {
        // getVersion() reads the variable $version of the main timeline.
        pushString("/:$version", e.pos);
        op(ACTION_GET_VARIABLE);
        pushes = true;
        return true;
    }
    // Any other name is called as an ordinary function by call.
    return false;
}

// Writes a call and matches its result to want. A builtin that leaves nothing gets undefined
// pushed when a value is needed, and a result nobody uses is popped. A plain name is checked
// against the version 6 names and kArities, then written as a builtin or by CallFunction. A member
// call becomes CallMethod with object and key; any other callee, such as adder(10)(1), goes
// through CallMethod with an undefined name.
void Gen::call(Node& e, bool want) {
    Node& callee = *e.kids[0];
    bool pushes = true;
    if (callee.kind == K::Ident) {
        if (laterFunction(callee.str)) fail(callee.pos, callee.str + " needs a version 6 player");
        checkArgumentCount(e, callee.pos, "", callee.str);
        if (!builtin(e, pushes)) {
            arguments(e);
            pushString(callee.str, callee.pos);
            op(ACTION_CALL_FUNCTION);
            pushes = true;
        }
    } else if (callee.kind == K::Member) {
        Node& key = *callee.kids[1];
        if (key.kind == K::String && laterMethod(key.str))
            fail(key.pos, key.str + " needs a version 6 player or later");
        const Node& object = *callee.kids[0];
        if (object.kind == K::Ident && key.kind == K::String) checkArgumentCount(e, callee.pos, object.str, key.str);
        arguments(e);
        value(*callee.kids[0]);
        value(key);
        op(ACTION_CALL_METHOD);
    } else {
        arguments(e);
        value(callee);
        pushUndefined();
        op(ACTION_CALL_METHOD);
    }
    if (want && !pushes) pushUndefined();
    if (!want && pushes) op(ACTION_POP);
}

}  // namespace

// A fresh Gen per call, so the pool, the labels and the hidden for-in counter start empty for each
// block.
std::vector<uint8_t> generate(const std::vector<NodePtr>& program, const Pos& start) {
    Gen gen;
    return gen.run(program, start);
}

}  // namespace ascompiler
