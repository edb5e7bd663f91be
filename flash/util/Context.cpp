/*
 * Substitutes template variables in text by a recursive scan for brace references, and looks names
 * up through the parent chain with keys normalised by keyOf. A ProcessingPass found on the chain
 * records which shared objects were already substituted, so each is substituted once per pass.
 */
#include "flash/util/Context.h"

#include <stdexcept>

#include "flash/util/CaseFolding.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/Util.h"

namespace flash {

std::string Context::apply(std::string_view text) const { return applyNested(text, 0); }

std::string Context::applyNested(std::string_view text, int nesting) const {
    std::size_t p = text.find('{');
    // Without a brace the text comes back unchanged, before the nesting limit is checked, so plain
    // names at any depth never throw.
    if (p == std::string_view::npos) return std::string(text);
    if (nesting >= kMaxNameNesting) throw std::length_error("template variable names nested too deep");

    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (; p != std::string_view::npos; p = text.find('{', pos)) {
        if (p + 1 >= text.size()) throw std::out_of_range("template text ends with an unpaired \"{\"");
        if (text[p + 1] == '{') {
            // Appends up to and including the first '{' of "{{" and skips both, leaving one.
            out.append(text, pos, p + 1 - pos);
            pos = p + 2;
            continue;
        }
        std::size_t close = std::string_view::npos;
        // Depth counting closes "{a{b}}" at the outer brace. With b = "x" the name "a{b}" becomes
        // "ax" by recursion, and ax's value is inserted.
        int depth = 1;
        for (std::size_t i = p + 1; i < text.size(); ++i) {
            if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}' && --depth == 0) {
                close = i;
                break;
            }
        }
        // Without its closing brace a reference runs to the end, the last character standing in
        // for the brace.
        if (close == std::string_view::npos) close = text.size() - 1;

        out.append(text, pos, p - pos);
        std::string name = applyNested(text.substr(p + 1, close - p - 1), nesting + 1);
        // A name without a value appends nothing.
        if (std::optional<std::string> value = getValue(Util::trim(name))) out += *value;
        pos = close + 1;
    }
    // The text after the last reference.
    if (pos < text.size()) out.append(text, pos);
    return out;
}

std::string Context::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        out += c;
        if (c == '{') out += '{';
    }
    return out;
}

std::string Context::keyOf(std::string_view name) {
    // The same folding serves setValue and getValue, so names match whatever case they were
    // written in.
    return PropertyManager::varCaseSensitive() ? std::string(name) : latin1UpperCaseSharpS(name);
}

ProcessingPass* Context::findPass() const {
    for (const Context* c = this; c; c = c->parent) {
        if (c->pass) return c->pass;
    }
    return nullptr;
}

bool Context::claimForApply(std::shared_ptr<const void> object) const {
    ProcessingPass* p = findPass();
    // Outside a pass every object is substituted.
    return !p || p->claim(std::move(object));
}

void StandardContext::setValue(std::string_view name, std::string value) {
    table.insert_or_assign(keyOf(name), std::move(value));
}

std::optional<std::string> StandardContext::_getValue(const std::string& key) const {
    if (auto it = table.find(key); it != table.end()) return it->second;
    // The key is already folded, so the parent is asked with it directly.
    return getParent() ? getParent()->_getValue(key) : std::nullopt;
}

}  // namespace flash
