/*
 * Splits effect-data text into lines and keeps one section open at a time. Each name=value line is
 * stored in that open section, and a closing line files the section under the name it was opened
 * with. Lookups then search the sections in table order: either the first section holding a name,
 * or the section named by the configuration's tag. The same search collects indexed values and
 * tree values.
 */
#include "editor/model/kvparameterreader.h"

#include <iostream>

#include "editor/model/kvvelumoparser.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/Util.h"
#include "generator/kvutil.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

void kvparameterreader::parseParameters(std::string_view text) {
    kvtexttable<section> sections;
    section current;
    std::optional<std::string> open;
    for (const std::string& line : kvutil::tokenize(text, "\r\n")) {
        const bool hasClose = line.find('>') != std::string::npos;
        // An opening line starts with "<", holds ">" and has no "/" anywhere. For "<effect size>"
        // the section is named "effect", the first token between "<", ">" and blanks.
        if (startsWith(line, "<") && hasClose && line.find('/') == std::string::npos) {
            // A section opened inside another goes on filling the same table.
            const std::vector<std::string> pieces = kvutil::tokenize(line, "<> ");
            open = pieces.empty() ? std::string() : pieces.front();
        } else if (startsWith(line, "</") && hasClose) {
            // The name written in the closing tag is ignored; the pairs are filed under the name
            // that was opened.
            if (!open)
                throw kveffectdatareaderror("Malformed effect data: the line \"" + line +
                                            "\" closes a section that was never opened");
            sections.put(*open, std::move(current));
            current = section();
            open.reset();
        } else if (open) {
            if (auto pair = parseParameterLine(line)) {
                std::cout << pair->first << " = " << pair->second << '\n';
                current.put(pair->first, std::move(pair->second));
            }
        }
    }
    std::cout.flush();
    // Assigned only at the end, so a thrown kveffectdatareaderror leaves the previous tables as
    // they were.
    allparameters = std::move(sections);
}

std::optional<std::pair<std::string, std::string>> kvparameterreader::parseParameterLine(std::string_view line) {
    if (line.find('=') == std::string_view::npos) return std::nullopt;
    std::string_view t = flash::Util::trim(line);
    // Only the whole line is trimmed, and one ";" is dropped. For `  width = "100";` the name is
    // "width " and the value " 100".
    if (!t.empty() && t.back() == ';') t.remove_suffix(1);
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::pair{std::string(t.substr(0, eq)), removeQuotes(t.substr(eq + 1))};
}

// Drops every double quote, not only the outer ones: `"a"b"` gives `ab`.
std::string kvparameterreader::removeQuotes(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

std::optional<std::string> kvparameterreader::getStringParameter(std::string_view name) const {
    for (const auto& [tag, table] : allparameters)
        if (const std::string* v = table.get(name)) return *v;
    return std::nullopt;
}

std::optional<std::string> kvparameterreader::getStringParameter(const kvvelumoparser& tags, int32_t number, int32_t k,
                                                                 std::string_view name) const {
    const std::optional<std::string> tag = tags.getTagName(number, k);
    if (!tag) return std::nullopt;
    const section* table = allparameters.get(*tag);
    if (!table) return std::nullopt;
    const std::string* v = table->get(name);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

kvtreevalues kvparameterreader::getStringParameters(std::string_view name) const {
    kvtreevalues out;
    const std::string first = std::string(name) + "0";
    for (const auto& [tag, table] : allparameters) {
        // Only the first section holding name0 is read. With color0, color1 and color3, the gap at
        // color2 stops it after two values.
        if (!table.contains(first)) continue;
        for (int i = 0;; ++i) {
            std::string key = std::string(name) + std::to_string(i);
            const std::string* v = table.get(key);
            if (!v) break;
            out.names.push_back(std::move(key));
            out.values.push_back(*v);
        }
        break;
    }
    return out;
}

kvtreevalues kvparameterreader::getStringParameterForTrees(const kvvelumoparser& tags, std::string_view name,
                                                           int32_t number) const {
    kvtreevalues out;
    // Keys are matched by a case-sensitive prefix, but the "_GS" key is skipped ignoring case. The
    // search stops at the first section holding any matching key, and its keys come in table
    // order.
    if (tags.ismultiline(number, 0)) {
        const std::string gs = std::string(name) + "_GS";
        for (const auto& [tag, table] : allparameters) {
            bool found = false;
            for (const auto& [key, value] : table) {
                if (!startsWith(key, name)) continue;
                found = true;
                if (flash::equalsIgnoreLatin1Case(key, gs)) continue;
                out.names.push_back(key);
                out.values.push_back(value);
            }
            if (found) break;
        }
        return out;
    }
    // In the single-line form every section holding the name contributes its pairs, in table
    // order.
    for (const auto& [tag, table] : allparameters) {
        const std::string* line = table.get(name);
        if (!line) continue;
        kvtreevalues pairs = kvtreefieldmodel::readNodeValues(*line);
        for (std::size_t i = 0; i < pairs.names.size(); ++i) {
            out.names.push_back(std::move(pairs.names[i]));
            out.values.push_back(std::move(pairs.values[i]));
        }
    }
    return out;
}

std::string kvparameterreader::removeEnterChars(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string kvparameterreader::removeEnterCharsFromEnd(std::string_view text) {
    while (text.size() > 1 && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return std::string(text);
}
