// The ActionScript compiler: every snippet decodes with the independent action parser, bad
// sources are refused with their positions, template variables in code survive template
// processing, and the ascompile tool writes what the library compiles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>

#include "BuildDir.h"
#include "AsSnippets.h"
#include "flash/api/action/Program.h"
#include "flash/util/Context.h"
#include "support/MovieBuilder.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "tools/ascompiler/AsCompiler.h"

namespace fs = std::filesystem;
using as_snippets::Snippet;

namespace {

// A folder with the main file's place and the include files of the snippets.
struct IncludeFolder {
    // Names the folder after the process id so that test processes running side by side each get
    // their own tree, then writes every include file the snippets need, each under its name
    // relative to that folder.
    IncludeFolder() {
        dir = fs::temp_directory_path() / ("ascompiler-" + std::to_string(getpid()));
        for (auto& [name, text] : as_snippets::includeFiles()) write(name, text);
    }
    // Uses the error_code overload of remove_all, so a folder that cannot be deleted is left
    // behind instead of throwing out of a destructor.
    ~IncludeFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Creates the parent folders first, so names with subfolders such as "deeper/one.as" or
    // "inc/far.as" work. The binary mode writes the text byte for byte, with no newline
    // translation.
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // The path given to the compiler as the main file; it need not exist, since relative includes
    // are resolved against its folder, as the include tests below show.
    std::string main() const { return (dir / "main.as").string(); }
    // The braces fill the first member of Options with a list of include folders holding only
    // dir/inc, the folder that includes not found beside their including file are looked up in.
    ascompiler::Options options() const { return {{dir / "inc"}}; }
    fs::path dir;
};

// Collects the "action" field of each decoded action, in program order, for checks on names only.
std::vector<std::string> names(const Json& actions) {
    std::vector<std::string> out;
    for (auto& a : actions.items()) out.push_back(a["action"].str());
    return out;
}

// Compiles each snippet's main source and each of its extra frame scripts as separate blocks. It
// then decodes all of them with the independent parser in one call and checks each block on its
// own.
TEST(AsCompilerTest, EverySnippetDecodesIntoVersion5ActionsWithBranchesOnActions) {
    IncludeFolder folder;
    // Any decoded action whose name is not in this set fails the test, so a compiler change that
    // emits a newer action is caught here.
    const std::set<std::string> version5 = {"ConstantPool",  "DefineFunction",
                                            "Push",          "Pop",
                                            "GetVariable",   "SetVariable",
                                            "GetMember",     "SetMember",
                                            "CallFunction",  "CallMethod",
                                            "NewObject",     "NewMethod",
                                            "Return",        "If",
                                            "Jump",          "Not",
                                            "Add2",          "Subtract",
                                            "Multiply",      "Divide",
                                            "Modulo",        "Less2",
                                            "Equals2",       "StackSwap",
                                            "PushDuplicate", "StoreRegister",
                                            "Trace",         "BitAnd",
                                            "BitOr",         "BitXor",
                                            "BitLShift",     "BitRShift",
                                            "BitURShift",    "Increment",
                                            "Decrement",     "ToNumber",
                                            "ToString",      "ToInteger",
                                            "TypeOf",        "Delete",
                                            "Delete2",       "DefineLocal",
                                            "DefineLocal2",  "InitArray",
                                            "InitObject",    "Enumerate",
                                            "With",          "SetTarget",
                                            "SetTarget2",    "GetUrl",
                                            "GetUrl2",       "GotoFrame",
                                            "GotoFrame2",    "GotoLabel",
                                            "WaitForFrame",  "WaitForFrame2",
                                            "Play",          "Stop",
                                            "NextFrame",     "PreviousFrame",
                                            "ToggleQuality", "StopSounds",
                                            "CloneSprite",   "RemoveSprite",
                                            "GetProperty",   "SetProperty",
                                            "StartDrag",     "EndDrag",
                                            "GetTime",       "RandomNumber",
                                            "CharToAscii",   "AsciiToChar",
                                            "MbCharToAscii", "MbAsciiToChar",
                                            "StringExtract", "MbStringExtract",
                                            "StringLength",  "MbStringLength",
                                            "StringAdd",     "TargetPath",
                                            "Call",          "End"};
    // blocks and labels are parallel: entry k of labels names the snippet and frame of block k for
    // SCOPED_TRACE.
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::string> labels;
    for (const Snippet& s : as_snippets::snippets()) {
        std::vector<std::string> scripts{s.source};
        scripts.insert(scripts.end(), s.frames.begin(), s.frames.end());
        for (size_t i = 0; i < scripts.size(); ++i) {
            blocks.push_back(ascompiler::compile(scripts[i], folder.main(), folder.options()));
            // Frames are numbered from 1, with the main source as frame 1 and s.frames[0] as frame
            // 2.
            labels.push_back(std::string(s.name) + ", frame " + std::to_string(i + 1));
        }
    }
    // The results come back in the order of blocks; the size check guards the index-by-index
    // pairing below.
    auto results = SwfCheck::checkActionLists(blocks);
    ASSERT_EQ(results.size(), blocks.size());
    for (size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(labels[b]);
        const auto& decoded = results[b];
        ASSERT_TRUE(decoded.ok) << decoded.error;
        // The decoder's end offset must equal the block size, which means the action list used
        // every byte with nothing left over or cut short.
        EXPECT_EQ(decoded.value["end"].integer(), static_cast<long long>(blocks[b].size()));
        // An empty list of stray branches means no If or Jump in the block was reported by the
        // checker as missing an action.
        EXPECT_EQ(SwfCheck::strayBranches(decoded), std::vector<std::string>{});
        auto list = names(decoded.actions());
        ASSERT_FALSE(list.empty());
        // Every compiled block must close with End, which the decoder reports as the last action.
        EXPECT_EQ(list.back(), "End");
        for (auto& n : list) EXPECT_TRUE(version5.count(n)) << n << " is not a version 5 action";
        // One pool per block, ahead of everything that uses it.
        EXPECT_LE(std::count(list.begin(), list.end(), "ConstantPool"), 1);
        // A block may have no pool, but if it has one it must be the very first action.
        if (std::count(list.begin(), list.end(), "ConstantPool")) {
            EXPECT_EQ(list.front(), "ConstantPool");
        }
    }
}

// The movie a snippet plays in: the clip "mc" (also exported as "clip"), then one labelled frame
// per script.
std::vector<uint8_t> movieFor(const std::vector<std::vector<uint8_t>>& frames) {
    using namespace velumo_test;
    // Builds a main timeline with one frame per compiled script, each labelled "f1", "f2", … in
    // order, so frame-label targets in snippets resolve.
    TagList tags;
    // Tag 9 is SetBackgroundColor; the three bytes are the red, green and blue components.
    tags.tag(9, {0xFF, 0xFF, 0xFF});
    TagList inner;
    inner.showFrame().end();
    // Defines sprite 1 with a single empty frame; its inner list holds one showFrame and its end
    // tag.
    tags.sprite(1, 1, inner);
    // Tag 56 is ExportAssets: one entry, character 1 under the name "clip", so attachMovie-style
    // code can find it by that name.
    tags.tag(56, cat({u16(1), u16(1), strz("clip")}));
    // Flags 0x22 set the has-name and has-character bits; it is placed at depth 1 with character 1
    // under the instance name "mc", which the snippets target.
    tags.tag(26, cat({u8(0x22), u16(1), u16(1), strz("mc")}));  // PlaceObject2 with character and name
    for (size_t i = 0; i < frames.size(); ++i) {
        // Tag 43 is FrameLabel and tag 12 is DoAction; each script runs in the frame that follows
        // its label.
        tags.tag(43, strz("f" + std::to_string(i + 1)));
        tags.tag(12, frames[i]);
        tags.showFrame();
    }
    tags.end();
    // The body starts with the frame count, one frame per script, ahead of the tags.
    return SwfCheck::wrapBody(cat({u16(static_cast<int>(frames.size())), tags.bytes()}), 2000, 2000, 30 << 8, 5);
}

// Splits on '\n' and always keeps the last piece, so "a\nb" gives {"a","b"}, "a\n" gives {"a",""}
// and "" gives {""}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    out.push_back(text.substr(start));
    return out;
}

// What node prints for the snippets that are also JavaScript, by snippet index.
std::map<size_t, std::vector<std::string>> nodeOutput(const std::vector<Snippet>& list, const fs::path& dir) {
    // Writes each snippet that has no expected text of its own as a numbered .js file, runs node
    // once over the folder and reads back one list of printed lines per file.
    fs::create_directories(dir);
    std::vector<size_t> indexes;
    for (size_t i = 0; i < list.size(); ++i) {
        // Snippets that carry their own expected output are not run in node.
        if (list[i].expected) continue;
        char name[16];
        // Files are numbered by how many have been written, not by snippet index; indexes[k]
        // records which snippet file k came from, so results[k] can be mapped back.
        std::snprintf(name, sizeof name, "%03zu.js", indexes.size());
        std::ofstream(dir / name, std::ios::binary) << list[i].source;
        indexes.push_back(i);
    }
    fs::path out = dir / "out.json";
    std::string command = "node " + (fs::path(VELUMO_SOURCE_DIR) / "tests/tools/ascompiler/expected.js").string() +
                          " " + dir.string() + " > " + out.string();
    // A non-zero exit from the shell throws, which fails the calling test rather than comparing
    // against a missing or partial out.json.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("node failed: " + command);
    std::ifstream in(out);
    Json results = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    std::map<size_t, std::vector<std::string>> expected;
    for (size_t k = 0; k < indexes.size(); ++k) {
        // Results are taken to be a JSON array in file order, with each element an array of the
        // lines that file printed.
        auto& lines = expected[indexes[k]];
        for (auto& l : results[k].items()) lines.push_back(l.str());
    }
    return expected;
}

// The real test of the compiler: the snippets run in a player and print what they must.
TEST(AsCompilerTest, SnippetsPrintInAPlayerWhatTheyMust) {
    IncludeFolder folder;
    auto list = as_snippets::snippets();
    // Node runs once for the whole list, before any snippet is played.
    auto fromNode = nodeOutput(list, folder.dir / "js");
    for (size_t i = 0; i < list.size(); ++i) {
        const Snippet& s = list[i];
        SCOPED_TRACE(s.name);
        // The main source becomes frame 1 and each extra frame script follows in order, matching
        // movieFor's labels.
        std::vector<std::vector<uint8_t>> frames{ascompiler::compile(s.source, folder.main(), folder.options())};
        for (auto& f : s.frames) frames.push_back(ascompiler::compile(f, folder.main(), folder.options()));
        // Snippets with their own expected text use it split into lines; the others use what node
        // printed for the same source.
        std::vector<std::string> want = s.expected ? lines(s.expected) : fromNode[i];
        // Lines beginning "open " stand for opened URLs, not traces, so only the remaining lines
        // count toward the number of traces the player waits for.
        const int traced = static_cast<int>(
            std::count_if(want.begin(), want.end(), [](const std::string& l) { return !l.starts_with("open "); }));
        auto result = MoviePlayer::instance().play(
            movieFor(frames), {PlayStep::traces(traced), PlayStep::wait(s.frames.empty() ? 30 : 400)});
        std::vector<std::string> got = result.trace;
        // Opened URLs are appended after all traces as "open <url> <target>", so the expected
        // lines must list every open after the last trace.
        for (auto& o : result.opened) got.push_back("open " + o.url + " " + o.target);
        EXPECT_EQ(got, want);
        EXPECT_TRUE(result.errors.empty()) << result.describe();
    }
}

// Where the frame is not loaded yet the player skips the block by counting its actions.
TEST(AsCompilerTest, IfFrameLoadedSkipsExactlyItsBlock) {
    // The frame is given as a number literal, as an expression and as a label string; the test
    // expects each to produce a WaitForFrame or WaitForFrame2 action.
    for (const char* frame : {"3", "n + 1", "\"f3\""}) {
        SCOPED_TRACE(frame);
        auto bytes = ascompiler::compile(
            std::string("ifFrameLoaded(") + frame + ") { trace(\"a\"); if (x) y(); }\nstop();", "w.as");
        auto decoded = SwfCheck::checkActions(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        const auto& actions = decoded.actions().items();
        // Takes the first action whose name starts with WaitForFrame, which covers both the
        // literal form and the stack form.
        auto wait = std::find_if(actions.begin(), actions.end(),
                                 [](const Json& a) { return a["action"].str().starts_with("WaitForFrame"); });
        ASSERT_NE(wait, actions.end());
        // The skip is a count of actions, not bytes: with the wait at index 4 and a skip of 6, the
        // next action run is at index 11, and that must be the Stop after the block.
        size_t after = static_cast<size_t>(wait - actions.begin()) + 1 + static_cast<size_t>((*wait)["skip"].integer());
        ASSERT_LT(after, actions.size());
        EXPECT_EQ(actions[after]["action"].str(), "Stop");
    }
}

// A source that must fail, paired with the exact message it must fail with.
struct BadSource {
    const char* source;
    const char* error;  // what() of the CompileError, the file being "main.as"
};

TEST(AsCompilerTest, BadSourcesAreRefusedWithTheirPositions) {
    // Positions are 1-based line and column pointing at the offending token, and a tab counts as
    // one column, as the throw case at "main.as:2:2" shows.
    const BadSource cases[] = {
        {"if (a === b) x();", "main.as:1:7: strict equality (===) needs a version 6 player"},
        {"x = a !== b;", "main.as:1:7: strict equality (!==) needs a version 6 player"},
        {"var ok = 1;\n  if (x instanceof Array) {}", "main.as:2:9: instanceof needs a version 6 player"},
        {"try { f(); } catch (e) {}", "main.as:1:1: exceptions (try, catch, throw) need a version 7 player"},
        {"function f() {\n\tthrow \"x\";\n}", "main.as:2:2: exceptions (try, catch, throw) need a version 7 player"},
        {"class Ball {}", "main.as:1:1: class syntax needs ActionScript 2"},
        {"var n:Number = 1;", "main.as:1:6: type annotations need ActionScript 2"},
        {"function f(a:Number) {}", "main.as:1:13: type annotations need ActionScript 2"},
        {"mc.beginFill(0xFF0000);", "main.as:1:4: beginFill needs a version 6 player or later"},
        {"_root.createEmptyMovieClip(\"a\", 1);",
         "main.as:1:7: createEmptyMovieClip needs a version 6 player or later"},
        {"with (mc) {\n  lineTo(1, 2);\n}\nmc.lineTo(3, 4);", "main.as:4:4: lineTo needs a version 6 player or later"},
        {"id = setInterval(f, 10);", "main.as:1:6: setInterval needs a version 6 player"},
        {"mc.onEnterFrame = function () { _x++; };",
         "main.as:1:4: onEnterFrame handlers need a version 6 player; use a clip event"},
        {"Key.addListener(this);", "main.as:1:5: addListener needs a version 6 player or later"},
        {"function B() { super(); }", "main.as:1:16: super needs a version 6 player"},
        {"_global.x = 1;", "main.as:1:1: _global needs a version 6 player"},
        {"if (\"a\" in o) {}", "main.as:1:9: the 'in' operator needs a version 6 player"},
        {"trace(1", "main.as:1:8: expected ')' before the end of file"},
        {"var = 3;", "main.as:1:5: expected a variable name"},
        {"x = 'abc\ny = 2;", "main.as:1:5: unterminated string"},
        {"a = 1; /* never closed", "main.as:1:8: unterminated comment"},
        {"if (a) {\n  b();\n", "main.as:1:8: '{' is never closed"},
        {"break;", "main.as:1:1: break outside a loop or switch"},
        {"switch (a) { case 1: continue; }", "main.as:1:22: continue outside a loop"},
        {"while (x) { with (o) { break; } }", "main.as:1:24: break cannot leave a with block"},
        {"tellTarget(\"mc\") { function f() {} return; }", "main.as:1:36: return cannot leave a tellTarget block"},
        {"1 = 2;", "main.as:1:3: cannot assign to this expression"},
        {"a + b += 3;", "main.as:1:7: cannot assign to this expression"},
        {"f()++;", "main.as:1:4: cannot assign to this expression"},
        {"gotoAndPlay(\"scene\", 1);", "main.as:1:1: scenes are not supported"},
        {"ifFrameLoaded(\"scene\", 5) {}", "main.as:1:22: scenes are not supported"},
        {"trace(1, 2);", "main.as:1:1: trace takes 1 argument"},
        {"substring(\"abc\", 1);", "main.as:1:1: substring takes 3 arguments"},
        {"w = 1;\nw = Math.max(w, 2, 3);", "main.as:2:5: Math.max takes 2 arguments"},
        {"s = Math.min(1, 2,\n  3) * 2;", "main.as:1:5: Math.min takes 2 arguments"},
        {"x = Math.round(3.14159, 2);", "main.as:1:5: Math.round takes 1 argument"},
        {"if (Key.isDown()) {}", "main.as:1:5: Key.isDown takes 1 argument"},
        {"n = parseInt(s, 10, 2);", "main.as:1:5: parseInt takes 1 to 2 arguments"},
        {"if (isNaN(a, b)) {}", "main.as:1:5: isNaN takes 1 argument"},
        {"setProperty(mc, _bogus, 1);", "main.as:1:17: not a movie clip property"},
        {"getURL(u, \"_blank\", \"PUT\");", "main.as:1:21: the method must be \"GET\" or \"POST\""},
        {"for (o.k in list) {}", "main.as:1:6: for-in needs a variable name before 'in'"},
        {"switch (x) { default: a(); default: b(); }", "main.as:1:28: a switch has only one default"},
        {"a = 1 # 2;", "main.as:1:7: unknown directive #"},
        {"a = b @ c;", "main.as:1:7: unexpected character '@'"},
        {"x = 1 y = 2;", "main.as:1:7: expected ';' before 'y'"},
        {"var s = \"a\\0b\";", "main.as:1:11: a string cannot hold a zero character"},
        {"s = \"\\u0041\\u0100\";",
         "main.as:1:12: characters above \\u00FF do not fit the strings of a version 5 movie"},
        {"s = 'ok\\xZ1';", "main.as:1:8: bad \\x escape in string"},
        {"x = 08z;", "main.as:1:7: a name cannot start with a digit"},
        {"f(,);", "main.as:1:3: unexpected ','"},
        {"outer: for (;;) { break outer; }", "main.as:1:6: expected ';' before ':'"},
        {"} x = 1;", "main.as:1:1: unexpected '}'"},
        {"do x++; until (x > 3);", "main.as:1:9: expected 'while' after the body of 'do'"},
        {"#include \"missing.as\"", "main.as:1:1: include file \"missing.as\" not found"},
    };
    for (const BadSource& c : cases) {
        try {
            // Compiled with default options, so nothing can be included; the missing-include case
            // relies on that.
            ascompiler::compile(c.source, "main.as");
            // Reached only when compile returns, meaning the bad source was accepted.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const ascompiler::CompileError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.source;
            EXPECT_EQ(e.file, "main.as");
            // rfind with start 0 checks only for a prefix: what() must begin with the file, line
            // and column fields of the exception itself, so the message and the fields cannot
            // disagree.
            EXPECT_EQ(std::string(e.what()).rfind(
                          e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": ", 0),
                      0u);
        }
    }
}

// Code kept inside another file reports the lines of that file.
TEST(AsCompilerTest, ErrorsCountLinesFromWhereTheSourceStarts) {
    ascompiler::Options options;
    options.firstLine = 40;
    try {
        ascompiler::compile("x = 1;\n  y = a === b;", "movie.txt", options);
        ADD_FAILURE() << "accepted";
    } catch (const ascompiler::CompileError& e) {
        EXPECT_EQ(std::string(e.what()), "movie.txt:41:9: strict equality (===) needs a version 6 player");
        EXPECT_EQ(e.line, 41);
    }
}

// Nesting that would take the compiler deep into its stack, and code too long for the action
// format, are refused.
TEST(AsCompilerTest, DeepNestingAndOverlongCodeAreErrorsNotCrashes) {
    // Builds n copies of s end to end.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Each case either nests about 5000 deep or chains 100000 links. Every one must be refused
    // with "nested too deeply" rather than overflowing the native stack.
    const std::string cases[] = {
        "x = " + repeat("(", 5000) + "1" + repeat(")", 5000) + ";",
        repeat("{", 5000),
        "x = " + repeat("-", 5000) + "1;",
        "x = " + repeat("[", 5000),
        "x = 1" + repeat(" + 1", 100000) + ";",
        "x = a" + repeat(".b", 100000) + ";",
        "x = f" + repeat("()", 100000) + ";",
        repeat("if (a) ", 5000) + "b();",
        "x = " + repeat("function () { return ", 3000),
        "x = " + repeat("new ", 5000) + "A;",
        "x = " + repeat("a ? b : ", 5000) + "c;",
        "x = " + repeat("a = ", 5000) + "c;",
    };
    for (auto& source : cases) {
        try {
            ascompiler::compile(source, "deep.as");
            ADD_FAILURE() << "accepted: " << source.substr(0, 40);
        } catch (const ascompiler::CompileError& e) {
            // Only the phrase is checked, since the position differs from case to case.
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
        }
    }
    // Code longer than a branch or a function body can span is refused too.
    const std::pair<std::string, std::string> tooLong[] = {
        {"if (a) {\n" + repeat("x = x + 1;\n", 4000) + "}",
         "long.as:1:1: the code is too long for a branch (more than 32 KB)"},
        {"\nfunction f() {\n" + repeat("x = x + 1;\n", 8000) + "}",
         "long.as:2:1: a function body is longer than 65535 bytes"},
    };
    for (auto& [source, message] : tooLong) {
        try {
            ascompiler::compile(source, "long.as");
            ADD_FAILURE() << "accepted " << message;
        } catch (const ascompiler::CompileError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    // Long but flat code is fine.
    EXPECT_NO_THROW(ascompiler::compile(
        repeat("x = x + 1;\n", 5000) + "y = " + repeat("(", 100) + "1" + repeat(")", 100) + ";", "flat.as"));
}

TEST(AsCompilerTest, IncludeErrorsNameTheIncludedFile) {
    IncludeFolder folder;
    // bad.as sits directly in the temp folder, beside main.as, not in inc.
    folder.write("bad.as", "var fine = 1;\n  a === b;\n");
    folder.write("self.as", "#include \"self.as\"\n");
    folder.write("deeper/one.as", "#include \"../bad.as\"\n");
    // Returns the error message, or "no error" when the source compiles.
    auto error = [&](const std::string& source) {
        try {
            ascompiler::compile(source, folder.main(), folder.options());
        } catch (const ascompiler::CompileError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    std::string dir = folder.dir.string();
    // The error names the included file and counts lines within it, not within main.as.
    EXPECT_EQ(error("#include \"bad.as\""), dir + "/bad.as:2:5: strict equality (===) needs a version 6 player");
    EXPECT_EQ(error("x = 1;\n#include \"deeper/one.as\""),
              dir + "/deeper/../bad.as:2:5: strict equality (===) needs a version 6 player");
    // A file that includes itself is refused at its own #include line instead of recursing.
    EXPECT_EQ(error("#include \"self.as\""), dir + "/self.as:1:1: \"self.as\" includes itself");
    EXPECT_EQ(error("\n #include \"nowhere.as\""), folder.main() + ":2:2: include file \"nowhere.as\" not found");
    // compileFile on a path that does not exist throws CompileError like any other compile
    // failure.
    EXPECT_THROW(ascompiler::compileFile(folder.dir / "absent.as"), ascompiler::CompileError);
}

// The effect generator rewrites "{name}" in action strings; the compiled code must come out of
// that rewrite with the values in place and every branch and function still landing.
TEST(AsCompilerTest, TemplateVariablesInCodeSurviveTemplateProcessing) {
    // Template names appear in function strings, loop code, tellTarget, getURL and an object
    // literal, so the rewrite touches code inside branches and function bodies.
    const char* source = R"(
function greet(who) { if (who.length) { return "{greeting}, " + who; } return "{greeting}"; }
var url = "{url}";
for (var i = 0; i < 2; i++) { trace(greet("{name}" + i)); }
tellTarget("{clip}") { stop(); }
getURL("{url}", "_blank");
trace({a: "{name}"}.a);)";
    auto bytes = ascompiler::compile(source, "template.as");
    flash::Program program(bytes);
    flash::StandardContext ctx;
    // The greeting is longer than "{greeting}", so the strings grow and every branch and function
    // length past them must be adjusted for the program to still decode.
    ctx.setValue("greeting", "A much longer greeting than the variable");
    ctx.setValue("name", "N");
    ctx.setValue("url", "http://127.0.0.1:1/x");
    ctx.setValue("clip", "mc");
    // Code holding template names must not be reported as constant.
    EXPECT_FALSE(program.isConstant());
    program.apply(ctx);
    auto after = std::vector<uint8_t>(program.bytes().begin(), program.bytes().end());
    auto decoded = SwfCheck::checkActions(after);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(SwfCheck::strayBranches(decoded), std::vector<std::string>{});
    // The rewritten bytes are searched as raw text; no placeholder may survive, and the
    // substituted values must appear.
    std::string text(after.begin(), after.end());
    for (const char* gone : {"{greeting}", "{name}", "{url}", "{clip}"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    for (const char* there : {"A much longer greeting than the variable, ", "http://127.0.0.1:1/x"})
        EXPECT_NE(text.find(there), std::string::npos) << there;

    // Expects greet("N0") and greet("N1") from the two loop passes, then "N" from the object
    // literal, with the getURL opened in a blank window.
    auto result = MoviePlayer::instance().play(movieFor({after}), {PlayStep::traces(3), PlayStep::wait(30)});
    EXPECT_EQ(result.trace, (std::vector<std::string>{"A much longer greeting than the variable, N0",
                                                      "A much longer greeting than the variable, N1", "N"}));
    EXPECT_EQ(result.opened, (std::vector<OpenedUrl>{{"http://127.0.0.1:1/x", "_blank"}}));
    EXPECT_TRUE(result.errors.empty()) << result.describe();
}

// A build remakes a template when a file it includes changes, and only then: the compiler names
// every file it read, nested ones and those from the include folders too, and no other.
TEST(AsCompilerTest, NamesEveryFileItIncludes) {
    IncludeFolder folder;
    // main.as includes near.as beside it. far.as exists only in inc, so near.as reaches it through
    // the include folder. unused.as is never included and must not be named.
    folder.write("main.as", "#include \"near.as\"\ntrace(1);\n");
    folder.write("near.as", "#include \"far.as\"\n");
    folder.write("inc/far.as", "x = 2;\n");
    folder.write("inc/unused.as", "y = 3;\n");
    std::vector<fs::path> included;
    ascompiler::Options options = folder.options();
    // The compiler writes the names of the files it includes into this vector.
    options.included = &included;
    ascompiler::compileFile(folder.main(), options);
    // The entries are canonical paths in include order; main.as itself is not listed.
    EXPECT_EQ(included, (std::vector<fs::path>{fs::weakly_canonical(folder.dir / "near.as"),
                                               fs::weakly_canonical(folder.dir / "inc/far.as")}));
}

TEST(AsCompilerTest, ToolWritesWhatTheLibraryCompiles) {
    IncludeFolder folder;
    folder.write("main.as", "#include \"shared.as\"\ntrace(shared);\n");
    folder.write("broken.as", "x = ;\n");
    // The built command-line tool; -I gives it the same include folder that folder.options() gives
    // the library.
    const fs::path tool = fs::path(VELUMO_BUILD_DIR) / "tools/ascompiler/ascompile";
    fs::path out = folder.dir / "out.bin";
    std::string command =
        tool.string() + " " + folder.main() + " -o " + out.string() + " -I " + (folder.dir / "inc").string();
    // The tool must exit with status 0 when compiling the good source.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), {}};
    // The file the tool writes must match, byte for byte, what compileFile returns for the same
    // main file and include folder.
    EXPECT_EQ(written, ascompiler::compileFile(folder.main(), folder.options()));

    fs::path err = folder.dir / "err.txt";
    // The error text goes to standard error, which is redirected to err.txt so it can be compared.
    command = tool.string() + " " + (folder.dir / "broken.as").string() + " -o " + out.string() + " 2> " + err.string();
    int rc = std::system(command.c_str());
    // A compile error must make the tool exit normally with status 1, not crash or exit with
    // another code.
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
    std::ifstream errIn(err);
    std::string message((std::istreambuf_iterator<char>(errIn)), {});
    // The message has the same file:line:column form as CompileError::what(), followed by a single
    // newline; "x = ;" fails at the ';' in column 5.
    EXPECT_EQ(message, (folder.dir / "broken.as").string() + ":1:5: unexpected ';'\n");
}

}  // namespace
