#include "CodeGen.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "flash/util/CaseFolding.h"

namespace ascompiler {

namespace {

// Action codes of the version 5 action set.
enum : uint8_t {
    kEnd = 0x00,
    kNextFrame = 0x04,
    kPrevFrame = 0x05,
    kPlay = 0x06,
    kStop = 0x07,
    kToggleQuality = 0x08,
    kStopSounds = 0x09,
    kSubtract = 0x0B,
    kMultiply = 0x0C,
    kDivide = 0x0D,
    kNot = 0x12,
    kStringLength = 0x14,
    kStringExtract = 0x15,
    kPop = 0x17,
    kToInteger = 0x18,
    kGetVariable = 0x1C,
    kSetVariable = 0x1D,
    kSetTarget2 = 0x20,
    kStringAdd = 0x21,
    kGetProperty = 0x22,
    kSetProperty = 0x23,
    kCloneSprite = 0x24,
    kRemoveSprite = 0x25,
    kTrace = 0x26,
    kStartDrag = 0x27,
    kEndDrag = 0x28,
    kRandomNumber = 0x30,
    kMBStringLength = 0x31,
    kCharToAscii = 0x32,
    kAsciiToChar = 0x33,
    kGetTime = 0x34,
    kMBStringExtract = 0x35,
    kMBCharToAscii = 0x36,
    kMBAsciiToChar = 0x37,
    kDelete = 0x3A,
    kDelete2 = 0x3B,
    kDefineLocal = 0x3C,
    kCallFunction = 0x3D,
    kReturn = 0x3E,
    kModulo = 0x3F,
    kNewObject = 0x40,
    kDefineLocal2 = 0x41,
    kInitArray = 0x42,
    kInitObject = 0x43,
    kTypeOf = 0x44,
    kTargetPath = 0x45,
    kEnumerate = 0x46,
    kAdd2 = 0x47,
    kLess2 = 0x48,
    kEquals2 = 0x49,
    kToNumber = 0x4A,
    kToString = 0x4B,
    kPushDuplicate = 0x4C,
    kStackSwap = 0x4D,
    kGetMember = 0x4E,
    kSetMember = 0x4F,
    kIncrement = 0x50,
    kDecrement = 0x51,
    kCallMethod = 0x52,
    kNewMethod = 0x53,
    kBitAnd = 0x60,
    kBitOr = 0x61,
    kBitXor = 0x62,
    kBitLShift = 0x63,
    kBitRShift = 0x64,
    kBitURShift = 0x65,
    kGotoFrame = 0x81,
    kGetURL = 0x83,
    kStoreRegister = 0x87,
    kConstantPool = 0x88,
    kSetTarget = 0x8B,
    kWaitForFrame = 0x8A,
    kGotoLabel = 0x8C,
    kWaitForFrame2 = 0x8D,
    kWith = 0x94,
    kPush = 0x96,
    kJump = 0x99,
    kGetURL2 = 0x9A,
    kDefineFunction = 0x9B,
    kIf = 0x9D,
    kCall = 0x9E,
    kGotoFrame2 = 0x9F,
};

constexpr size_t kMaxRecord = 0xFFFF;

// Movie clip properties by the index GetProperty and SetProperty take.
int propertyIndex(std::string_view name) {
    static constexpr std::string_view names[] = {
        "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
        "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
        "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
        "_ymouse"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
        if (names[i] == name) return i;
    return -1;
}

// Methods and functions that players of version 5 movies do not have.
bool laterMethod(std::string_view name) {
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
    static constexpr std::string_view names[] = {
        "onEnterFrame", "onPress",     "onRelease", "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver",
        "onDragOut",    "onMouseDown", "onMouseUp", "onMouseMove",      "onKeyDown",  "onKeyUp"};
    for (auto n : names)
        if (n == name) return true;
    return false;
}

bool laterFunction(std::string_view name) {
    return name == "setInterval" || name == "clearInterval" || name == "setTimeout" || name == "clearTimeout";
}

struct Label {
    int pos = -1;
    std::vector<int> fixups;  // positions of the 16-bit offsets that lead here
    Pos at;
};

class Gen {
public:
    std::vector<uint8_t> run(const std::vector<NodePtr>& program, const Pos& start);

private:
    enum class Ctl { Loop, ForIn, Switch, With, Tell };
    struct Control {
        Ctl kind;
        Label* brk;
        Label* cont;
    };

    // records
    void op(uint8_t code) {
        out_.push_back(code);
        lastPush_ = -1;
    }
    void record(uint8_t code, const std::vector<uint8_t>& data, const Pos& at);
    void word(std::vector<uint8_t>& v, size_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
    void patchWord(size_t at, size_t x) {
        out_[at] = static_cast<uint8_t>(x);
        out_[at + 1] = static_cast<uint8_t>(x >> 8);
    }
    void pushData(const std::vector<uint8_t>& value, bool mergeable = true);
    void pushString(const std::string& s, const Pos& at);
    void pushNumber(double d);
    void pushBool(bool b) { pushData({5, static_cast<uint8_t>(b)}); }
    void pushNull() { pushData({2}); }
    void pushUndefined() { pushData({3}); }
    void pushRegister(int r) { pushData({4, static_cast<uint8_t>(r)}); }
    void storeRegister(int r) { record(kStoreRegister, {static_cast<uint8_t>(r)}, {}); }
    Label* label(const Pos& at) {
        auto& l = labels_.emplace_back();
        l.at = at;
        return &l;
    }
    void bind(Label* l) {
        l->pos = static_cast<int>(out_.size());
        lastPush_ = -1;
    }
    void branch(uint8_t code, Label* l);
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

    std::vector<uint8_t> out_;
    std::deque<Label> labels_;
    int lastPush_ = -1;
    std::unordered_map<std::string, int> poolIndex_;
    std::vector<std::string> pool_;
    size_t poolBytes_ = 2;
    std::vector<Control> controls_;
    int functions_ = 0;
    int hidden_ = 0;
};

void Gen::record(uint8_t code, const std::vector<uint8_t>& data, const Pos& at) {
    if (data.size() > kMaxRecord) fail(at, "an action is longer than 65535 bytes");
    out_.push_back(code);
    word(out_, data.size());
    out_.insert(out_.end(), data.begin(), data.end());
    lastPush_ = -1;
}

void Gen::pushData(const std::vector<uint8_t>& value, bool mergeable) {
    if (lastPush_ >= 0 && mergeable) {
        size_t length = out_[lastPush_ + 1] | (out_[lastPush_ + 2] << 8);
        if (length + value.size() <= kMaxRecord) {
            out_.insert(out_.end(), value.begin(), value.end());
            patchWord(lastPush_ + 1, length + value.size());
            return;
        }
    }
    int start = static_cast<int>(out_.size());
    out_.push_back(kPush);
    word(out_, value.size());
    out_.insert(out_.end(), value.begin(), value.end());
    lastPush_ = start;
}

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
    if (index >= 0 && index < 256) {
        pushData({8, static_cast<uint8_t>(index)});
    } else if (index >= 0) {
        pushData({9, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)});
    } else {
        if (s.size() + 2 > kMaxRecord) fail(at, "a string is longer than 65534 bytes");
        std::vector<uint8_t> v{0};
        v.insert(v.end(), s.begin(), s.end());
        v.push_back(0);
        // Template processing substitutes strings only before the first two-byte pool index of a
        // Push, so a string with a variable starts a Push of its own.
        pushData(v, s.find('{') == std::string::npos);
    }
}

void Gen::pushNumber(double d) {
    if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d))) {
        auto i = static_cast<uint32_t>(static_cast<int32_t>(d));
        pushData({7, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16),
                  static_cast<uint8_t>(i >> 24)});
        return;
    }
    // Doubles are stored high word first, each word little-endian.
    auto bits = std::bit_cast<uint64_t>(d);
    std::vector<uint8_t> v{6};
    for (int half : {32, 0})
        for (int b = 0; b < 32; b += 8) v.push_back(static_cast<uint8_t>(bits >> (half + b)));
    pushData(v);
}

void Gen::branch(uint8_t code, Label* l) {
    out_.push_back(code);
    word(out_, 2);
    l->fixups.push_back(static_cast<int>(out_.size()));
    word(out_, 0);
    lastPush_ = -1;
}

void Gen::resolve() {
    for (auto& l : labels_) {
        if (l.pos < 0 && !l.fixups.empty()) fail(l.at, "internal error: a branch leads nowhere");
        for (int at : l.fixups) {
            long offset = static_cast<long>(l.pos) - (at + 2);
            if (offset < -32768 || offset > 32767) fail(l.at, "the code is too long for a branch (more than 32 KB)");
            patchWord(static_cast<size_t>(at), static_cast<size_t>(offset) & 0xFFFF);
        }
    }
}

std::vector<uint8_t> Gen::run(const std::vector<NodePtr>& program, const Pos& start) {
    hoist(program);
    for (auto& s : program) statement(*s);
    op(kEnd);
    resolve();
    if (pool_.empty()) return std::move(out_);
    std::vector<uint8_t> data;
    word(data, pool_.size());
    for (auto& s : pool_) {
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
    }
    std::vector<uint8_t> block;
    block.reserve(out_.size() + data.size() + 3);
    block.push_back(kConstantPool);
    if (data.size() > kMaxRecord) fail(start, "too many strings for one constant pool");
    word(block, data.size());
    block.insert(block.end(), data.begin(), data.end());
    block.insert(block.end(), out_.begin(), out_.end());
    return block;
}

// Function declarations take effect before the statements around them, also those of included
// files.
void Gen::hoist(const std::vector<NodePtr>& list) {
    for (auto& s : list) {
        if (s->kind == K::FunctionDecl) {
            function(*s, s->str);
            s->flag = true;
        } else if (s->kind == K::Block && s->flag) {
            hoist(s->body);
        }
    }
}

void Gen::function(const Node& f, const std::string& name) {
    std::vector<uint8_t> data(name.begin(), name.end());
    data.push_back(0);
    word(data, f.names.size());
    for (auto& p : f.names) {
        data.insert(data.end(), p.begin(), p.end());
        data.push_back(0);
    }
    word(data, 0);
    record(kDefineFunction, data, f.pos);
    size_t sizeAt = out_.size() - 2;
    size_t start = out_.size();
    auto saved = std::move(controls_);
    controls_.clear();
    ++functions_;
    hoist(f.body);
    for (auto& s : f.body) statement(*s);
    --functions_;
    controls_ = std::move(saved);
    size_t size = out_.size() - start;
    if (size > kMaxRecord) fail(f.pos, "a function body is longer than 65535 bytes");
    patchWord(sizeAt, size);
    lastPush_ = -1;
}

void Gen::condFalse(Node& cond, Label* target) {
    if (cond.kind == K::Unary && cond.str == "!") {
        value(*cond.kids[0]);
    } else {
        value(cond);
        op(kNot);
    }
    branch(kIf, target);
}

void Gen::enumCleanup(const Pos& at) {
    // Enumerate leaves the names it has not handed out above a null.
    Label* again = label(at);
    bind(again);
    pushNull();
    op(kEquals2);
    op(kNot);
    branch(kIf, again);
}

void Gen::statement(Node& s) {
    switch (s.kind) {
        case K::Empty: return;
        case K::Block:
            for (auto& b : s.body) statement(*b);
            return;
        case K::ExprStmt: effect(*s.kids[0]); return;
        case K::Var:
            for (size_t i = 0; i < s.names.size(); ++i) {
                pushString(s.names[i], s.pos);
                if (s.kids[i]) {
                    value(*s.kids[i]);
                    op(kDefineLocal);
                } else {
                    op(kDefineLocal2);
                }
            }
            return;
        case K::FunctionDecl:
            if (!s.flag) function(s, s.str);
            return;
        case K::If: {
            Label* otherwise = label(s.pos);
            condFalse(*s.kids[0], otherwise);
            statement(*s.kids[1]);
            if (s.kids[2]) {
                Label* end = label(s.pos);
                branch(kJump, end);
                bind(otherwise);
                statement(*s.kids[2]);
                bind(end);
            } else {
                bind(otherwise);
            }
            return;
        }
        case K::While: {
            Label* top = label(s.pos);
            Label* end = label(s.pos);
            bind(top);
            condFalse(*s.kids[0], end);
            controls_.push_back({Ctl::Loop, end, top});
            statement(*s.kids[1]);
            controls_.pop_back();
            branch(kJump, top);
            bind(end);
            return;
        }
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
            branch(kIf, top);
            bind(end);
            return;
        }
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
            branch(kJump, top);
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
            record(kWith, {0, 0}, s.pos);
            size_t sizeAt = out_.size() - 2;
            size_t start = out_.size();
            controls_.push_back({Ctl::With, nullptr, nullptr});
            statement(*s.kids[1]);
            controls_.pop_back();
            size_t size = out_.size() - start;
            if (size > kMaxRecord) fail(s.pos, "a with block is longer than 65535 bytes");
            patchWord(sizeAt, size);
            lastPush_ = -1;
            return;
        }
        case K::IfFrameLoaded: {
            // The player skips the block's actions, counted, while the frame is not loaded.
            Node& frame = *s.kids[0];
            bool constant = frame.kind == K::Number && frame.number >= 1 && frame.number <= 65536 &&
                            frame.number == std::floor(frame.number);
            std::vector<uint8_t> data;
            if (constant) {
                word(data, static_cast<size_t>(frame.number - 1));
            } else {
                value(frame);
            }
            data.push_back(0);
            record(constant ? kWaitForFrame : kWaitForFrame2, data, s.pos);
            size_t countAt = out_.size() - 1;
            size_t start = out_.size();
            statement(*s.kids[1]);
            size_t count = 0;
            for (size_t at = start; at < out_.size(); ++count)
                at += out_[at] < 0x80 ? 1 : 3 + (out_[at + 1] | (out_[at + 2] << 8));
            if (count > 255) fail(s.pos, "an ifFrameLoaded block holds more than 255 actions");
            out_[countAt] = static_cast<uint8_t>(count);
            return;
        }
        case K::TellTarget: {
            Node& target = *s.kids[0];
            if (target.kind == K::String) {
                std::vector<uint8_t> data(target.str.begin(), target.str.end());
                data.push_back(0);
                record(kSetTarget, data, target.pos);
            } else {
                value(target);
                op(kSetTarget2);
            }
            controls_.push_back({Ctl::Tell, nullptr, nullptr});
            statement(*s.kids[1]);
            controls_.pop_back();
            record(kSetTarget, {0}, s.pos);
            return;
        }
        default: fail(s.pos, "internal error: not a statement");
    }
}

void Gen::forIn(Node& s) {
    Node& target = *s.kids[0];
    Node& object = *s.kids[1];
    std::string name;
    if (target.kind == K::Var) {
        name = target.names[0];
        pushString(name, target.pos);
        op(kDefineLocal2);
    } else if (target.kids[0]->kind == K::Ident) {
        name = target.kids[0]->str;
    } else {
        fail(target.pos, "for-in needs a variable name before 'in'");
    }
    // Enumerate takes the name of a variable; any other object goes through a hidden one.
    std::string hidden;
    if (object.kind == K::Ident) {
        pushString(object.str, object.pos);
    } else {
        hidden = "__forin" + std::to_string(++hidden_);
        pushString(hidden, s.pos);
        value(object);
        op(kDefineLocal);
        pushString(hidden, s.pos);
    }
    op(kEnumerate);
    Label* loop = label(s.pos);
    Label* end = label(s.pos);
    bind(loop);
    op(kPushDuplicate);
    pushNull();
    op(kEquals2);
    branch(kIf, end);
    pushString(name, target.pos);
    op(kStackSwap);
    op(kSetVariable);
    controls_.push_back({Ctl::ForIn, end, loop});
    statement(*s.kids[2]);
    controls_.pop_back();
    branch(kJump, loop);
    bind(end);
    enumCleanup(s.pos);
    if (!hidden.empty() && functions_ == 0) {
        pushString(hidden, s.pos);
        op(kDelete2);
        op(kPop);
    }
}

void Gen::switchStatement(Node& s) {
    value(*s.kids[0]);
    std::vector<Label*> stubs, bodies;
    Label* end = label(s.pos);
    Label* otherwise = end;
    for (size_t i = 1; i < s.kids.size(); ++i) {
        Node& c = *s.kids[i];
        bodies.push_back(label(c.pos));
        stubs.push_back(nullptr);
        if (c.flag) {
            otherwise = bodies.back();
            continue;
        }
        stubs.back() = label(c.pos);
        // Version 5 players compare with ==, having no strict equality.
        op(kPushDuplicate);
        value(*c.kids[0]);
        op(kEquals2);
        branch(kIf, stubs.back());
    }
    op(kPop);
    branch(kJump, otherwise);
    for (size_t i = 0; i < stubs.size(); ++i) {
        if (!stubs[i]) continue;
        bind(stubs[i]);
        op(kPop);
        branch(kJump, bodies[i]);
    }
    controls_.push_back({Ctl::Switch, end, nullptr});
    for (size_t i = 1; i < s.kids.size(); ++i) {
        bind(bodies[i - 1]);
        for (auto& b : s.kids[i]->body) statement(*b);
    }
    controls_.pop_back();
    bind(end);
}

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
        if (crossed) {
            storeRegister(0);
            op(kPop);
            for (int i = 0; i < crossed; ++i) enumCleanup(s.pos);
            pushRegister(0);
        }
        op(kReturn);
        return;
    }
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (it->kind == Ctl::With || it->kind == Ctl::Tell)
            fail(s.pos,
                 std::string(what) + " cannot leave a " + (it->kind == Ctl::With ? "with" : "tellTarget") + " block");
        bool target =
            it->kind == Ctl::Loop || it->kind == Ctl::ForIn || (it->kind == Ctl::Switch && s.kind == K::Break);
        if (target) {
            for (int i = 0; i < crossed; ++i) enumCleanup(s.pos);
            branch(kJump, s.kind == K::Break ? it->brk : it->cont);
            return;
        }
        if (it->kind == Ctl::ForIn) ++crossed;
    }
    fail(s.pos, std::string(what) + (s.kind == K::Break ? " outside a loop or switch" : " outside a loop"));
}

void Gen::effect(Node& e) {
    switch (e.kind) {
        case K::Assign: assign(e, false); return;
        case K::Update: update(e, false); return;
        case K::Call: call(e, false); return;
        case K::Comma:
            effect(*e.kids[0]);
            effect(*e.kids[1]);
            return;
        default: value(e); op(kPop);
    }
}

void Gen::binaryOp(const std::string& o) {
    if (o == "+")
        op(kAdd2);
    else if (o == "-")
        op(kSubtract);
    else if (o == "*")
        op(kMultiply);
    else if (o == "/")
        op(kDivide);
    else if (o == "%")
        op(kModulo);
    else if (o == "==")
        op(kEquals2);
    else if (o == "!=") {
        op(kEquals2);
        op(kNot);
    } else if (o == "<")
        op(kLess2);
    else if (o == ">") {
        op(kStackSwap);
        op(kLess2);
    } else if (o == "<=") {
        op(kStackSwap);
        op(kLess2);
        op(kNot);
    } else if (o == ">=") {
        op(kLess2);
        op(kNot);
    } else if (o == "&")
        op(kBitAnd);
    else if (o == "|")
        op(kBitOr);
    else if (o == "^")
        op(kBitXor);
    else if (o == "<<")
        op(kBitLShift);
    else if (o == ">>")
        op(kBitRShift);
    else if (o == ">>>")
        op(kBitURShift);
}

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
            op(kGetVariable);
            return;
        case K::Ident:
            if (e.str == "newline") {
                pushString("\n", e.pos);
            } else if (e.str == "NaN") {
                pushNumber(std::numeric_limits<double>::quiet_NaN());
            } else if (e.str == "Infinity") {
                pushNumber(std::numeric_limits<double>::infinity());
            } else {
                if (e.str == "_global") fail(e.pos, "_global needs a version 6 player");
                pushString(e.str, e.pos);
                op(kGetVariable);
            }
            return;
        case K::Array:
            for (auto it = e.kids.rbegin(); it != e.kids.rend(); ++it) value(**it);
            pushNumber(static_cast<double>(e.kids.size()));
            op(kInitArray);
            return;
        case K::Object:
            for (size_t i = e.kids.size(); i-- > 0;) {
                pushString(e.names[i], e.pos);
                value(*e.kids[i]);
            }
            pushNumber(static_cast<double>(e.kids.size()));
            op(kInitObject);
            return;
        case K::Function: function(e, ""); return;
        case K::Member:
            value(*e.kids[0]);
            value(*e.kids[1]);
            op(kGetMember);
            return;
        case K::Call: call(e, true); return;
        case K::New: {
            arguments(e);
            Node& ctor = *e.kids[0];
            if (ctor.kind == K::Ident) {
                pushString(ctor.str, ctor.pos);
                op(kNewObject);
            } else if (ctor.kind == K::Member) {
                value(*ctor.kids[0]);
                value(*ctor.kids[1]);
                op(kNewMethod);
            } else {
                value(ctor);
                pushUndefined();
                op(kNewMethod);
            }
            return;
        }
        case K::Unary: {
            Node& x = *e.kids[0];
            const std::string& o = e.str;
            if (o == "-" && x.kind == K::Number) {
                pushNumber(-x.number);
            } else if (o == "delete") {
                if (x.kind == K::Member) {
                    value(*x.kids[0]);
                    value(*x.kids[1]);
                    op(kDelete);
                } else if (x.kind == K::Ident) {
                    pushString(x.str, x.pos);
                    op(kDelete2);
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
                    op(kTypeOf);
                else if (o == "!")
                    op(kNot);
                else if (o == "+")
                    op(kToNumber);
                else if (o == "~") {
                    pushNumber(-1);
                    op(kBitXor);
                } else {  // "-"
                    pushNumber(-1);
                    op(kMultiply);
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
        case K::Logical: {
            Label* end = label(e.pos);
            value(*e.kids[0]);
            op(kPushDuplicate);
            if (e.str == "&&") op(kNot);
            branch(kIf, end);
            op(kPop);
            value(*e.kids[1]);
            bind(end);
            return;
        }
        case K::Conditional: {
            Label* otherwise = label(e.pos);
            Label* end = label(e.pos);
            condFalse(*e.kids[0], otherwise);
            value(*e.kids[1]);
            branch(kJump, end);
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
    for (size_t i = e.kids.size(); i-- > 1;) value(*e.kids[i]);
    pushNumber(static_cast<double>(e.kids.size() - 1));
}

// Leaves the object and the key of a member target on the stack, the object in register 1 and a
// computed key in register 2, for a second look-up before anything can call code that uses them.
void Gen::memberRef(Node& target) {
    value(*target.kids[0]);
    Node& key = *target.kids[1];
    if (key.kind == K::String) {
        storeRegister(1);
        pushString(key.str, key.pos);
    } else {
        value(key);
        storeRegister(2);
        op(kPop);
        storeRegister(1);
        pushRegister(2);
    }
    pushRegister(1);
    if (key.kind == K::String)
        pushString(key.str, key.pos);
    else
        pushRegister(2);
    op(kGetMember);
}

void Gen::update(Node& e, bool want) {
    Node& t = *e.kids[0];
    uint8_t step = e.str == "++" ? kIncrement : kDecrement;
    bool prefix = e.flag;
    if (t.kind == K::Member) {
        memberRef(t);
        if (want && !prefix) {
            op(kToNumber);
            storeRegister(0);
            op(step);
        } else {
            op(step);
            if (want) storeRegister(0);
        }
        op(kSetMember);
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
        pushName();
        if (t.kind == K::Ident)
            pushString(t.str, t.pos);
        else
            op(kPushDuplicate);
        op(kGetVariable);
        op(kToNumber);
        storeRegister(0);
        op(step);
        op(kSetVariable);
        pushRegister(0);
        return;
    }
    pushName();
    if (t.kind == K::Ident)
        pushString(t.str, t.pos);
    else
        op(kPushDuplicate);
    op(kGetVariable);
    op(step);
    if (want) storeRegister(0);
    op(kSetVariable);
    if (want) pushRegister(0);
}

void Gen::assign(Node& e, bool want) {
    Node& t = *e.kids[0];
    Node& v = *e.kids[1];
    bool compound = e.str != "=";
    std::string o = compound ? e.str.substr(0, e.str.size() - 1) : "";
    uint8_t store = kSetVariable;
    if (t.kind == K::Member) {
        Node& key = *t.kids[1];
        if (key.kind == K::String && laterHandler(key.str))
            fail(key.pos, key.str + " handlers need a version 6 player; use a clip event");
        store = kSetMember;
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
            op(kGetVariable);
        }
    } else {  // eval(name)
        value(*t.kids[1]);
        if (compound) {
            op(kPushDuplicate);
            op(kGetVariable);
        }
    }
    value(v);
    if (compound) binaryOp(o);
    if (want) storeRegister(0);
    op(store);
    if (want) pushRegister(0);
}

int Gen::method(Node& e, size_t index, int flags) {
    if (e.kids.size() <= index) return flags;
    Node& m = *e.kids[index];
    const std::string upper = m.kind == K::String ? flash::asciiUpperCase(m.str) : std::string();
    if (upper == "GET") return flags | 1;
    if (upper == "POST") return flags | 2;
    fail(m.pos, "the method must be \"GET\" or \"POST\"");
}

void Gen::frameArgument(Node& e, bool play) {
    if (e.kids.size() != 2) fail(e.kids[0]->pos, e.kids.size() > 2 ? "scenes are not supported" : "a frame is needed");
    Node& f = *e.kids[1];
    if (f.kind == K::Number && f.number >= 1 && f.number <= 65536 && f.number == std::floor(f.number)) {
        std::vector<uint8_t> data;
        word(data, static_cast<size_t>(f.number - 1));
        record(kGotoFrame, data, f.pos);
        if (play) op(kPlay);
    } else if (f.kind == K::String) {
        std::vector<uint8_t> data(f.str.begin(), f.str.end());
        data.push_back(0);
        record(kGotoLabel, data, f.pos);
        if (play) op(kPlay);
    } else {
        value(f);
        record(kGotoFrame2, {static_cast<uint8_t>(play ? 1 : 0)}, f.pos);
    }
}

void Gen::levelString(Node& level) {
    if (level.kind == K::Number && level.number >= 0 && level.number == std::floor(level.number) &&
        level.number < 1e9) {
        pushString("_level" + std::to_string(static_cast<long>(level.number)), level.pos);
    } else {
        pushString("_level", level.pos);
        value(level);
        op(kStringAdd);
    }
}

// The global functions that are actions of their own. False when the name is none of them.
bool Gen::builtin(Node& e, bool& pushes) {
    const std::string& n = e.kids[0]->str;
    size_t argc = e.kids.size() - 1;
    auto arity = [&](size_t lo, size_t hi) {
        if (argc < lo || argc > hi) {
            std::string count = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
            fail(e.kids[0]->pos, n + " takes " + count + (hi == 1 && lo == 1 ? " argument" : " arguments"));
        }
    };
    auto arg = [&](size_t i) -> Node& { return *e.kids[i]; };
    struct Simple {
        std::string_view name;
        size_t args;
        uint8_t code;
        bool pushes;
    };
    static constexpr Simple simple[] = {{"trace", 1, kTrace, false},
                                        {"play", 0, kPlay, false},
                                        {"stop", 0, kStop, false},
                                        {"nextFrame", 0, kNextFrame, false},
                                        {"prevFrame", 0, kPrevFrame, false},
                                        {"toggleHighQuality", 0, kToggleQuality, false},
                                        {"stopAllSounds", 0, kStopSounds, false},
                                        {"stopDrag", 0, kEndDrag, false},
                                        {"removeMovieClip", 1, kRemoveSprite, false},
                                        {"getTimer", 0, kGetTime, true},
                                        {"random", 1, kRandomNumber, true},
                                        {"int", 1, kToInteger, true},
                                        {"chr", 1, kAsciiToChar, true},
                                        {"ord", 1, kCharToAscii, true},
                                        {"mbchr", 1, kMBAsciiToChar, true},
                                        {"mbord", 1, kMBCharToAscii, true},
                                        {"substring", 3, kStringExtract, true},
                                        {"mbsubstring", 3, kMBStringExtract, true},
                                        {"length", 1, kStringLength, true},
                                        {"mblength", 1, kMBStringLength, true},
                                        {"targetPath", 1, kTargetPath, true},
                                        {"eval", 1, kGetVariable, true},
                                        {"set", 2, kSetVariable, false}};
    for (auto& s : simple) {
        if (s.name != n) continue;
        arity(s.args, s.args);
        for (size_t i = 1; i <= argc; ++i) value(arg(i));
        op(s.code);
        pushes = s.pushes;
        return true;
    }
    pushes = false;
    if ((n == "String" || n == "Number") && argc == 1) {
        value(arg(1));
        op(n == "String" ? kToString : kToNumber);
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
        bool constant = arg(1).kind == K::String && (argc < 2 || arg(2).kind == K::String) && argc < 3;
        if (constant) {
            std::vector<uint8_t> data(arg(1).str.begin(), arg(1).str.end());
            data.push_back(0);
            if (argc == 2) data.insert(data.end(), arg(2).str.begin(), arg(2).str.end());
            data.push_back(0);
            record(kGetURL, data, e.pos);
        } else {
            value(arg(1));
            if (argc >= 2)
                value(arg(2));
            else
                pushString("", e.pos);
            record(kGetURL2, {static_cast<uint8_t>(method(e, 3, 0))}, e.pos);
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
        int flags = (n.starts_with("loadVariables") ? 0x80 : 0) | (level ? 0 : 0x40);
        record(kGetURL2, {static_cast<uint8_t>(method(e, 3, flags))}, e.pos);
        return true;
    }
    if (n == "unloadMovie" || n == "unloadMovieNum") {
        arity(1, 1);
        pushString("", e.pos);
        if (n == "unloadMovieNum")
            levelString(arg(1));
        else
            value(arg(1));
        record(kGetURL2, {static_cast<uint8_t>(n == "unloadMovie" ? 0x40 : 0)}, e.pos);
        return true;
    }
    if (n == "fscommand") {
        arity(1, 2);
        if (arg(1).kind == K::String && (argc < 2 || arg(2).kind == K::String)) {
            std::string url = "FSCommand:" + arg(1).str;
            std::vector<uint8_t> data(url.begin(), url.end());
            data.push_back(0);
            if (argc == 2) data.insert(data.end(), arg(2).str.begin(), arg(2).str.end());
            data.push_back(0);
            record(kGetURL, data, e.pos);
        } else {
            pushString("FSCommand:", e.pos);
            value(arg(1));
            op(kStringAdd);
            if (argc == 2)
                value(arg(2));
            else
                pushString("", e.pos);
            record(kGetURL2, {0}, e.pos);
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
        op(kAdd2);
        op(kCloneSprite);
        return true;
    }
    if (n == "setProperty" || n == "getProperty") {
        bool set = n == "setProperty";
        arity(set ? 3 : 2, set ? 3 : 2);
        Node& p = arg(2);
        int index = -1;
        if (p.kind == K::Ident || p.kind == K::String)
            index = propertyIndex(p.str);
        else if (p.kind == K::Number && p.number >= 0 && p.number < 22 && p.number == std::floor(p.number))
            index = static_cast<int>(p.number);
        if (index < 0) fail(p.pos, "not a movie clip property");
        value(arg(1));
        pushNumber(index);
        if (set) value(arg(3));
        op(set ? kSetProperty : kGetProperty);
        pushes = !set;
        return true;
    }
    if (n == "startDrag") {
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
        op(kStartDrag);
        return true;
    }
    if (n == "call") {
        arity(1, 1);
        value(arg(1));
        record(kCall, {}, e.pos);
        return true;
    }
    if (n == "getVersion" && argc == 0) {
        pushString("/:$version", e.pos);
        op(kGetVariable);
        pushes = true;
        return true;
    }
    return false;
}

void Gen::call(Node& e, bool want) {
    Node& callee = *e.kids[0];
    bool pushes = true;
    if (callee.kind == K::Ident) {
        if (laterFunction(callee.str)) fail(callee.pos, callee.str + " needs a version 6 player");
        if (!builtin(e, pushes)) {
            arguments(e);
            pushString(callee.str, callee.pos);
            op(kCallFunction);
            pushes = true;
        }
    } else if (callee.kind == K::Member) {
        Node& key = *callee.kids[1];
        if (key.kind == K::String && laterMethod(key.str))
            fail(key.pos, key.str + " needs a version 6 player or later");
        arguments(e);
        value(*callee.kids[0]);
        value(key);
        op(kCallMethod);
    } else {
        arguments(e);
        value(callee);
        pushUndefined();
        op(kCallMethod);
    }
    if (want && !pushes) pushUndefined();
    if (!want && pushes) op(kPop);
}

}  // namespace

std::vector<uint8_t> generate(const std::vector<NodePtr>& program, const Pos& start) {
    Gen gen;
    return gen.run(program, start);
}

}  // namespace ascompiler
