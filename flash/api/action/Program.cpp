#include "flash/api/action/Program.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "flash/api/action/ActionCode.h"
#include "flash/api/action/ActionWriter.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

constexpr int kMaxBranch = 0x7FFF;
constexpr int kMaxSize = 0xFFFF;

// One action record header as read from the old body.
struct Record {
    int start;  // the code byte
    int code;
    int dataStart;
    int next;  // the following record
};

// Reads the header of the record at the cursor; the record must lie inside the list.
Record readRecord(FlashBuffer& body) {
    Record r{};
    r.start = body.getPos();
    if (r.start >= body.getSize()) throwReadPastEnd(r.start, 1, body.getSize());  // no End action
    r.code = body.getUByte();
    int len = r.code >= 0x80 ? body.getUWord() : 0;
    r.dataStart = body.getPos();
    if (len > body.getSize() - r.dataStart) throwReadPastEnd(r.dataStart, len, body.getSize());
    r.next = r.dataStart + len;
    return r;
}

// The fields read must not reach into the following record.
void checkInside(const FlashBuffer& body, const Record& r) {
    if (body.getPos() > r.next) throwReadPastEnd(r.dataStart, body.getPos() - r.dataStart, r.next);
}

bool hasBrace(std::span<const uint8_t> data) { return std::find(data.begin(), data.end(), '{') != data.end(); }

void writeRecordLength(FlashBuffer& out, const Record& r, long long len) {
    ActionWriter::writeLength(out, r.code, len);
}

// Reads one string of the record and writes it back substituted; returns its written length.
int copyString(FlashBuffer& body, FlashBuffer& out, Context* ctx) {
    std::string s = body.getString();
    if (ctx) s = ctx->apply(s);
    out.writeStringZ(s);
    return static_cast<int>(s.size()) + 1;
}

void failBranch(const Record& r, long long target) {
    throw QEException("badBranch",
                      QEException::Parameters{Util::b2h(r.code), std::to_string(r.start), std::to_string(target)});
}

// Texts longer than this stand in variables: one push record could not hold them.
constexpr int kMaxPushedPiece = 65000;
// A text this long read from a variable costs little more than it standing in place.
constexpr int kShortText = 256;

// Writes a push record (code, length, data) with the values gathered so far, if any.
void flushPush(FlashBuffer& out, FlashBuffer& data) {
    if (data.getSize() == 0) return;
    out.writeByte(ACTION_PUSH);
    ActionWriter::writeLength(out, ACTION_PUSH, data.getSize());
    out.writeFOB(data);
    data = FlashBuffer(64);
}

// Texts that substitution made too long to stand where they were: each is set once, as a
// variable, at the start of the program, and read from that variable where it stood. So the
// records around it keep their size, and with them the branches over it and the function bodies
// holding it. The name follows from the text, so two programs of one timeline never give one
// name two values. The variable lives on the root timeline and is named by that path: a plain
// name read inside tellTarget or with would be looked up on the target and come back empty.
// The slash form is what every version of the player reads as a path.
class HoistedTexts {
public:
    const std::string& add(std::string value) {
        uint64_t h = 1469598103934665603ull;
        for (char c : value) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        std::string name = "/:__longtext_";
        for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(h >> shift) & 0xF];
        auto [it, added] = values_.try_emplace(std::move(name), std::move(value));
        if (added) order_.push_back(&*it);
        return it->first;
    }
    // Pushes the variable's value.
    static void read(FlashBuffer& out, const std::string& name) {
        ActionWriter w(out);
        w.pushText(name);
        w.action(ACTION_GET_VARIABLE);
    }
    // The program with the texts set before its first action: branches are relative, so
    // putting code in front moves none of them.
    FlashBuffer prepend(const FlashBuffer& program) const {
        FlashBuffer out(program.getSize() + 64);
        ActionWriter w(out);
        for (const auto* entry : order_) {
            w.pushText(entry->first);
            w.pushText(entry->second);
            w.action(ACTION_SET_VARIABLE);
        }
        out.writeFOB(program);
        return out;
    }
    bool empty() const { return order_.empty(); }

private:
    std::map<std::string, std::string> values_;
    std::vector<const std::pair<const std::string, std::string>*> order_;
};

// Pool entries read from their variable, by index.
using SpilledConstants = std::map<int, std::string>;

// The pool with its entries substituted. When they no longer fit the record's 16-bit length, the
// longest go to variables (their slots keep an empty text, so the other indices stay) until
// the rest fit.
void rewriteConstantPool(FlashBuffer& body, FlashBuffer& out, const Record& r, Context& ctx, HoistedTexts& hoisted,
                         SpilledConstants& spilled) {
    spilled.clear();
    const int count = body.getUWord();
    std::vector<std::string> entries;
    long long size = 2;
    for (int i = 0; i < count; ++i) {
        checkInside(body, r);
        entries.push_back(ctx.apply(body.getString()));
        size += static_cast<long long>(entries.back().size()) + 1;
    }
    checkInside(body, r);
    if (size > kMaxSize) {
        std::vector<int> byLength(entries.size());
        for (std::size_t i = 0; i < byLength.size(); ++i) byLength[i] = static_cast<int>(i);
        std::stable_sort(byLength.begin(), byLength.end(), [&](int a, int b) {
            return entries[static_cast<size_t>(a)].size() > entries[static_cast<size_t>(b)].size();
        });
        for (int i : byLength) {
            if (size <= kMaxSize) break;
            size -= static_cast<long long>(entries[static_cast<size_t>(i)].size());
            spilled[i] = hoisted.add(std::move(entries[static_cast<size_t>(i)]));
            entries[static_cast<size_t>(i)].clear();
        }
    }
    ActionWriter::writeLength(out, r.code, size);
    out.writeWord(count);
    for (const std::string& e : entries) out.writeStringZ(e);
}

// Push data is rebuilt value by value only when a "{" appears in it or a pool entry went to a
// variable; otherwise it is copied. The values keep their order on the stack; when substitution
// makes them too long for one record they are spread over several, and a single string too long
// for any record, like a pool entry that went to a variable, is read from its variable.
void rewritePush(FlashBuffer& body, FlashBuffer& out, const Record& r, Context& ctx, HoistedTexts& hoisted,
                 const SpilledConstants& spilled, int hoistFrom) {
    const int len = r.next - r.dataStart;
    if (spilled.empty() &&
        !hasBrace(body.bytes().subspan(static_cast<size_t>(r.dataStart), static_cast<size_t>(len)))) {
        out.writeByte(r.code);
        out.writeWord(len);
        out.writeArray(body.getBuf(), r.dataStart, len);
        return;
    }
    FlashBuffer data(len + 5);
    while (body.getPos() < r.next) {
        int type = body.getUByte();
        if (type == PUSH_STRING) {
            const std::string s = ctx.apply(body.getString());
            checkInside(body, r);
            if (static_cast<long long>(s.size()) + 2 > hoistFrom) {
                flushPush(out, data);
                HoistedTexts::read(out, hoisted.add(s));
            } else {
                if (data.getSize() + static_cast<long long>(s.size()) + 2 > kMaxSize) flushPush(out, data);
                data.writeByte(type);
                data.writeStringZ(s);
            }
            continue;
        }
        if ((type == PUSH_CONSTANT8 || type == PUSH_CONSTANT16) && !spilled.empty()) {
            const int indexSize = type == PUSH_CONSTANT8 ? 1 : 2;
            if (indexSize > r.next - body.getPos()) throwReadPastEnd(body.getPos(), indexSize, r.next);
            const int index = type == PUSH_CONSTANT8 ? body.getUByte() : body.getUWord();
            if (auto it = spilled.find(index); it != spilled.end()) {
                flushPush(out, data);
                HoistedTexts::read(out, it->second);
            } else {
                if (data.getSize() + 3 > kMaxSize) flushPush(out, data);
                data.writeByte(type);
                if (type == PUSH_CONSTANT8)
                    data.writeByte(index);
                else
                    data.writeWord(index);
            }
            continue;
        }
        int fixed = 0;
        switch (type) {
            case PUSH_FLOAT:
            case PUSH_INTEGER: fixed = 4; break;
            case PUSH_DOUBLE: fixed = 8; break;
            case PUSH_REGISTER:
            case PUSH_BOOLEAN:
            case PUSH_CONSTANT8: fixed = 1; break;
            case PUSH_NULL:
            case PUSH_UNDEFINED: break;
            default:  // a two-byte pool index or a type this code does not know: the rest goes as it is
                fixed = r.next - body.getPos();
                break;
        }
        if (fixed > r.next - body.getPos()) throwReadPastEnd(body.getPos(), fixed, r.next);
        if (data.getSize() + 1 + fixed > kMaxSize) flushPush(out, data);
        data.writeByte(type);
        data.writeArray(body.getBuf(), body.getPos(), fixed);
        body.skipData(fixed);
        checkInside(body, r);
    }
    // A record whose values were all pushed in pieces leaves nothing more to write.
    flushPush(out, data);
}

std::span<const uint8_t> checkedRange(const uint8_t* buf, int start, int end) {
    if (start < 0 || end < start) throwBadValue("program range", static_cast<long long>(end) - start);
    return {buf + start, buf + end};
}

}  // namespace

Program::Program(const uint8_t* buf, int start, int end) : body(checkedRange(buf, start, end)) {}

Program::Program(std::span<const uint8_t> bytes) : Program(bytes.data(), 0, static_cast<int>(bytes.size())) {}

void Program::write(FlashOutput& out) { write(static_cast<FlashBuffer&>(out)); }

bool Program::_isConstant() {
    body.setPos(0);
    for (;;) {
        Record r = readRecord(body);
        if (r.code == ACTION_END) return true;
        bool var = false;
        switch (r.code) {
            case ACTION_GET_URL:
                var = Util::hasVar(body.getString());
                checkInside(body, r);
                var = var || Util::hasVar(body.getString());
                break;
            case ACTION_CONSTANT_POOL:
                for (int c = body.getUWord(); c > 0 && !var; --c) {
                    checkInside(body, r);
                    var = Util::hasVar(body.getString());
                }
                break;
            case ACTION_SET_TARGET:
            case ACTION_GOTO_LABEL: var = Util::hasVar(body.getString()); break;
            case ACTION_PUSH:
                var = hasBrace(
                    body.bytes().subspan(static_cast<size_t>(r.dataStart), static_cast<size_t>(r.next - r.dataStart)));
                break;
            default:  // With (0x94) holds a block size, no string
                break;
        }
        checkInside(body, r);
        if (var) return false;
        body.setPos(r.next);
    }
}

void Program::resolveForwardReferences(ForwardRefs& refs, FlashBuffer& out) const {
    auto [first, last] = refs.equal_range(body.getPos());
    for (auto it = first; it != last; ++it) {
        const ForwardRef& ref = it->second;
        int distance = out.getPos() - ref.jumpOffset - 2;
        if (distance > ref.maxDistance)
            throw QEException("branchTooLong",
                              QEException::Parameters{std::to_string(ref.jumpOffset), std::to_string(distance)});
        out.writeWordAt(distance, ref.jumpOffset);
    }
    refs.erase(first, last);
}

void Program::apply(Context& ctx) {
    // Texts too long for one record stand in variables. Should the others still push a branch,
    // or a function body, past its 16-bit field, every longer substituted text goes to a
    // variable too, so that each leaves only a few bytes where it stood.
    try {
        body = rewritten(ctx, kMaxPushedPiece);
    } catch (const QEException&) {
        body = rewritten(ctx, kShortText);
    }
    body.setPos(0);
}

FlashBuffer Program::rewritten(Context& ctx, int hoistFrom) {
    const int n = body.getSize();
    // New position of the action that started at each old position; -1 while forward words
    // wait for it. Positions inside records keep 0, so a stray branch lands on the first action.
    std::vector<int32_t> table(static_cast<size_t>(n), 0);
    FlashBuffer out(n + 10);
    ForwardRefs pending;
    HoistedTexts hoisted;
    SpilledConstants spilled;  // of the pool last passed

    // Reserves the word at the output cursor for a distance to the action at old position target.
    auto forward = [&](const Record& r, long long target, int maxDistance) {
        if (target >= n) failBranch(r, target);
        table[static_cast<size_t>(target)] = -1;
        addForwardRef(pending, ForwardRef(out.getPos(), static_cast<int>(target), maxDistance));
        out.skip(2);
    };

    body.setPos(0);
    for (;;) {
        const int p = body.getPos();
        if (p < n) {
            int prev = table[static_cast<size_t>(p)];
            table[static_cast<size_t>(p)] = out.getPos();
            if (prev == -1) resolveForwardReferences(pending, out);
        }
        Record r = readRecord(body);
        if (r.code != ACTION_PUSH) out.writeByte(r.code);  // a push may become several records
        switch (r.code) {
            case ACTION_END: return hoisted.empty() ? std::move(out) : hoisted.prepend(out);
            case ACTION_GOTO_FRAME:
                out.writeWord(2);
                out.writeWord(body.getUWord());
                break;
            case ACTION_GET_URL: {
                std::string url = ctx.apply(body.getString());
                checkInside(body, r);
                std::string target = ctx.apply(body.getString());
                checkInside(body, r);
                writeRecordLength(out, r, static_cast<long long>(url.size()) + target.size() + 2);
                out.writeStringZ(url);
                out.writeStringZ(target);
                break;
            }
            case ACTION_CONSTANT_POOL: rewriteConstantPool(body, out, r, ctx, hoisted, spilled); break;
            case ACTION_WAIT_FOR_FRAME:
                out.writeWord(3);
                out.writeWord(body.getUWord());
                out.writeByte(body.getUByte());
                break;
            case ACTION_SET_TARGET:
            case ACTION_GOTO_LABEL: {
                std::string s = ctx.apply(body.getString());
                checkInside(body, r);
                writeRecordLength(out, r, static_cast<long long>(s.size()) + 1);
                out.writeStringZ(s);
                break;
            }
            case ACTION_WAIT_FOR_FRAME2:
            case ACTION_GET_URL2:
                out.writeWord(1);
                out.writeByte(body.getUByte());
                break;
            case ACTION_PUSH: rewritePush(body, out, r, ctx, hoisted, spilled, hoistFrom); break;
            case ACTION_JUMP:
            case ACTION_IF: {
                out.writeWord(2);
                int d = body.getWord();
                checkInside(body, r);
                long long target = static_cast<long long>(body.getPos()) + d;
                if (d >= 0) {
                    forward(r, target, kMaxBranch);
                } else {
                    if (target < 0) failBranch(r, target);
                    // A target passed while still waiting lay inside a record: like any position
                    // inside a record it leads to the first action.
                    int newTarget = std::max(table[static_cast<size_t>(target)], 0);
                    int distance = newTarget - out.getPos() - 2;
                    if (distance < -0x8000)
                        throw QEException("branchTooLong", QEException::Parameters{std::to_string(out.getPos()),
                                                                                   std::to_string(distance)});
                    out.writeWord(distance);
                }
                break;
            }
            case ACTION_DEFINE_FUNCTION: {
                // The name and parameters are never substituted; the record keeps its layout and
                // only its code size follows the rewritten body.
                int lengthAt = out.getPos();
                out.skip(2);
                copyString(body, out, nullptr);
                checkInside(body, r);
                int params = body.getUWord();
                out.writeWord(params);
                for (int i = 0; i < params; ++i) {
                    checkInside(body, r);
                    copyString(body, out, nullptr);
                }
                int codeSize = body.getUWord();
                checkInside(body, r);
                forward(r, static_cast<long long>(body.getPos()) + codeSize, kMaxSize);
                out.writeWordAt(out.getPos() - lengthAt - 2, lengthAt);
                break;
            }
            case ACTION_WITH: {
                // Its data is the size of the block that follows, which moves like a code size.
                out.writeWord(2);
                int size = body.getUWord();
                checkInside(body, r);
                forward(r, static_cast<long long>(body.getPos()) + size, kMaxSize);
                break;
            }
            case ACTION_CALL: out.writeWord(0); break;
            default:
                if (r.code >= 0x80) {  // GotoFrame2 included: its scene bias is data too
                    out.writeWord(r.next - r.dataStart);
                    out.writeArray(body.getBuf(), r.dataStart, r.next - r.dataStart);
                }
                break;
        }
        checkInside(body, r);
        body.setPos(r.next);
    }
}

}  // namespace flash
