#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace flash {

// What one processing pass has already substituted. A definition placed several times, or in
// several sprites, is substituted at its first placement only: substituting it again would treat
// braces that a value brought in as references.
class ProcessingPass {
public:
    // True the first time the object is offered in this pass. The pass keeps the object alive,
    // so no later object can come to share its address.
    bool claim(std::shared_ptr<const void> object) { return claimed.insert(std::move(object)).second; }

private:
    std::unordered_set<std::shared_ptr<const void>> claimed;
};

// A source of template variable values with a parent chain. A context does not own its parent;
// the parent must outlive it (contexts live for one processing pass, made on the stack).
class Context {
public:
    explicit Context(Context* parent = nullptr) : parent(parent) {}
    virtual ~Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    virtual void setValue(std::string_view name, std::string value) = 0;
    // The value under a key already in key form (see keyOf); nullopt when there is none.
    virtual std::optional<std::string> _getValue(const std::string& key) const = 0;

    std::optional<std::string> getValue(std::string_view name) const { return _getValue(keyOf(name)); }

    // The text with every "{name}" replaced by the name's value ("{{" stands for "{"). A name is
    // itself substituted first, then trimmed; a name without value leaves nothing. Values are
    // inserted as they are. A text ending in an unpaired "{" raises std::out_of_range; names
    // nested deeper than kMaxNameNesting raise std::length_error.
    std::string apply(std::string_view text) const;
    std::string apply(const std::string& text) const { return apply(std::string_view(text)); }
    std::string apply(const char* text) const { return apply(std::string_view(text)); }
    std::optional<std::string> apply(const std::optional<std::string>& text) const {
        return text ? std::optional<std::string>(apply(std::string_view(*text))) : std::nullopt;
    }

    Context* getParent() const { return parent; }
    void setParent(Context* p) { parent = p; }

    // The text so that one substitution gives it back exactly: every "{" doubled. For content
    // that the generator puts into a template before it is processed (user text may hold "{",
    // "{x}" or end in "{"). Text that is never processed must not be escaped.
    static std::string escape(std::string_view text);

    // The table key of a variable name: upper-cased unless com.qe.flash.varCaseSensitive ("ß"
    // becomes "SS"; "ÿ" and "µ", whose capitals lie outside the character set, stay).
    static std::string keyOf(std::string_view name);

    // The pass this context takes part in: its own or the nearest ancestor's; null outside
    // template processing.
    ProcessingPass* findPass() const;
    void setPass(ProcessingPass* p) { pass = p; }
    // Whether the object is to be substituted now: true outside a pass, and the first time the
    // object is offered within one.
    bool claimForApply(std::shared_ptr<const void> object) const;

    // Substitutions of names inside names go no deeper than this (hostile templates).
    static constexpr int kMaxNameNesting = 100;

private:
    std::string applyNested(std::string_view text, int nesting) const;

    Context* parent;
    ProcessingPass* pass = nullptr;
};

// Name/value pairs of its own; a name it lacks is asked of the parent.
class StandardContext : public Context {
public:
    StandardContext() = default;
    explicit StandardContext(Context* parent) : Context(parent) {}

    // A second value under the same name replaces the first.
    void setValue(std::string_view name, std::string value) override;
    std::optional<std::string> _getValue(const std::string& key) const override;

private:
    std::unordered_map<std::string, std::string> table;
};

// No values of its own: everything comes from the parent, and values set on it are dropped.
class FakeContext : public Context {
public:
    explicit FakeContext(Context* parent) : Context(parent) {}

    void setValue(std::string_view, std::string) override {}
    std::optional<std::string> _getValue(const std::string& key) const override {
        return getParent() ? getParent()->_getValue(key) : std::nullopt;
    }
};

}  // namespace flash
