#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/util/FlashBuffer.h"
#include "flash/log/ConsoleLogger.h"
#include "flash/log/Log.h"
#include "flash/util/SystemProperties.h"
#include "generator/GenerationFixture.h"
#include "generator/MovieView.h"
#include "generator/Program2.h"
#include "generator/kvgenerate.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

namespace {

using generatortest::fromHex;
using generatortest::pushedStrings;
using velumo_test::Bytes;
using velumo_test::TagList;

// DoAction body: for each pair, push name, push value, SetVariable; then End.
Bytes setVariables(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Bytes out;
    for (const auto& [name, value] : pairs) {
        Program2 p;
        p.push(name);
        p.push(value);
        out.insert(out.end(), p.bytes().begin(), p.bytes().end());
        out.push_back(0x1D);
    }
    out.push_back(0x00);
    return out;
}

// What the template's own script reads from the template variables.
const std::vector<std::pair<std::string, std::string>> kTemplateVariables = {{"storage", "{parameterstorage}"},
                                                                             {"title", "{title}"},
                                                                             {"brace", "{brace}"},
                                                                             {"open", "{open}"},
                                                                             {"tail", "{tail}"}};

struct templateparts {
    bool marker = true;  // tag 51: the movie is processed as a template
    std::vector<std::string> areas = {"moviearea"};
    std::optional<std::string> holder = "VariableHolder";
};

// Two one-frame clips (1: the movie area, 2: the variable holder) placed by name, and a frame
// script that copies template variables into movie variables. SWF 5: the independent parser
// decodes the event flags of later movies wrongly.
Bytes templateMovie(const templateparts& t = {}) {
    TagList clip;
    clip.showFrame().end();
    TagList tags;
    if (t.marker) tags.templateMarker();
    tags.sprite(1, 1, clip).sprite(2, 1, clip);
    int depth = 1;
    for (const auto& area : t.areas) tags.place2(1, depth++, area);
    if (t.holder) tags.place2(2, depth++, *t.holder);
    tags.tag(12, setVariables(kTemplateVariables)).showFrame().end();
    return tags.movie(1, 5);
}

// The editor's order: APPLETINFO first, the block to keep ending with </GENERATED>. User text
// holds braces and, in one value, the end marker's text.
const std::string kEffectData =
    "<APPLETINFO>\r\nappletname=demo\r\napplettype=flash\r\nappletfilename= Welcome.SWF \r\ncreated=1000\r\n"
    "</APPLETINFO>\r\n<ACTIONSCRIPT>\r\ntitle=Hello\r\nbrace={x}\r\nopen=a{b\r\ntail=end{\r\nx=WRONG\r\n"
    "</ACTIONSCRIPT>\r\n<HTML>\r\nbackgroundcolor=3366cc\r\n</HTML>\r\n<GENERATED>\r\nwidth=550\r\nheight=400\r\n"
    "backgroundcolor=00FF00\r\nnote=cut</GENERATED>here\r\n</GENERATED>\r\n";

// The user texts the descriptor passes of this test put into an array.
const std::vector<std::string> kArrayTexts = {"{x}", "a{b", "end{", "{{", "cut</GENERATED>here"};

// Stands in for the descriptor passes with an array of user texts.
struct arraygenerator : generatortest::arraygenerator {
    arraygenerator() : generatortest::arraygenerator(kArrayTexts) {}
};

const Json* findTag(const Json& tags, const std::string& type, const std::string& name = {}) {
    for (const Json& t : tags.items())
        if (t["type"].str() == type && (name.empty() || t["name"].str() == name)) return &t;
    return nullptr;
}

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(work()); }

    std::string folder(const std::string& name) const { return system.file(name) + "/"; }
    std::string work() const { return folder("projects"); }
    void writeTemplate(const std::string& name, const Bytes& bytes) const {
        system.write("templates/" + name, std::string(bytes.begin(), bytes.end()));
    }
    std::string generate(kvgenerate& g, const std::string& data) const {
        g.initGenerator(system.path().string(), folder("templates"), work(), work(), work(), data,
                        "--Generator Log--\r\n");
        return g.generateFile();
    }
    bool written(const std::string& name) const { return std::filesystem::exists(work() + name); }
    Bytes movieBytes(const std::string& name) const {
        std::string s = system.read("projects/" + name);
        return Bytes(s.begin(), s.end());
    }
    // The log from the template step on (the parse lines before it are the effect data's).
    static std::string road(const kvgenerate& g) { return g.log.substr(g.log.find("log : Parsing template file...")); }

    velumo_test::InstallDir system = velumo_test::InstallDir::withShippedMessages();
};

TEST_F(GeneratorTest, MovieCarriesDataVariablesArraysBackgroundAndSize) {
    writeTemplate("demo.swt", templateMovie());
    arraygenerator g;
    EXPECT_EQ(generate(g, kEffectData), "Welcome.swf");
    EXPECT_EQ(road(g),
              "log : Parsing template file...\r\nlog : Parsing template file OK...\r\nlog : Found moviearea clip...\r\n"
              "log : Variable holder found...\r\nlog : Creating context...\r\nlog : Context created...\r\n"
              "log : Found parameter storage buffer...\r\nlog : Setting actionscript variables...\r\n"
              "log : Generating SWF file...\r\n");
    ASSERT_TRUE(written("Welcome.swf"));
    const Bytes swf = movieBytes("Welcome.swf");

    auto checked = SwfCheck::checkMovie(swf);
    ASSERT_TRUE(checked.ok) << checked.error;
    const Json& header = checked.movie()["header"];
    EXPECT_EQ(header["frameSize"]["xMax"].integer(), 11000) << checked.json;
    EXPECT_EQ(header["frameSize"]["yMax"].integer(), 8000);
    // The HTML section's colour, not the generated one.
    const Json* background = findTag(checked.tags(), "SetBackgroundColor");
    ASSERT_NE(background, nullptr) << checked.json;
    EXPECT_EQ((*background)["color"]["r"].integer(), 0x33);
    EXPECT_EQ((*background)["color"]["g"].integer(), 0x66);
    EXPECT_EQ((*background)["color"]["b"].integer(), 0xCC);

    // The arrays run when the variableholder loads, user text exactly as typed.
    const Json* holder = findTag(checked.tags(), "PlaceObject", "VariableHolder");
    ASSERT_NE(holder, nullptr) << checked.json;
    const Json& clipActions = (*holder)["clipActions"];
    ASSERT_EQ(clipActions.size(), 1u) << checked.json;
    EXPECT_TRUE(clipActions[0]["events"]["load"].boolean()) << checked.json;
    auto onLoad = SwfCheck::checkActions(fromHex(clipActions[0]["actions"].str()));
    ASSERT_TRUE(onLoad.ok) << onLoad.error;
    std::vector<std::string> expected = {"texts", "Array"};
    for (const auto& text : kArrayTexts) {
        expected.push_back("texts");
        expected.push_back(text);
    }
    EXPECT_EQ(pushedStrings(onLoad), expected) << onLoad.json;
    EXPECT_EQ(onLoad.actions()[onLoad.actions().size() - 1]["action"].str(), "End");

    // The template variables: script values as typed, the effect data block from <APPLETINFO
    // through the </GENERATED> that ends a line.
    const Json* frameScript = findTag(checked.tags(), "DoAction");
    ASSERT_NE(frameScript, nullptr);
    auto script = SwfCheck::checkActions(fromHex((*frameScript)["actions"].str()));
    ASSERT_TRUE(script.ok) << script.error;
    const std::string block = kEffectData.substr(0, kEffectData.size() - 2);
    EXPECT_EQ(pushedStrings(script), (std::vector<std::string>{"storage", block, "title", "Hello", "brace", "{x}",
                                                               "open", "a{b", "tail", "end{"}));

    // Reopening: the block cut out of the written bytes gives back every store.
    const auto cut = kveffectdata::embeddedBlock(std::string(swf.begin(), swf.end()), "</GENERATED>");
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, block);
    kveffectdata reopened;
    reopened.setBuffer(*cut);
    EXPECT_EQ(reopened.appletinfoparameters_asvector, g.appletinfoparameters_asvector);
    EXPECT_EQ(reopened.actionscriptparameters_asvector, g.actionscriptparameters_asvector);
    EXPECT_EQ(reopened.htmlparameters_asvector, g.htmlparameters_asvector);
    EXPECT_EQ(reopened.generatedparameters_asvector, g.generatedparameters_asvector);
}

// A movie that is no template is not processed: nothing is escaped and nothing substituted.
// Without a colour in the HTML section the background is black, whatever the generated one says.
TEST_F(GeneratorTest, MovieThatIsNoTemplateKeepsItsTextsAsBuilt) {
    writeTemplate("demo.swt", templateMovie({.marker = false}));
    std::string data = kEffectData;
    data.replace(data.find("backgroundcolor=3366cc"), 15, "bgcolor");
    arraygenerator g;
    EXPECT_EQ(generate(g, data), "Welcome.swf");
    auto checked = SwfCheck::checkMovie(movieBytes("Welcome.swf"));
    ASSERT_TRUE(checked.ok) << checked.error;
    const Json* background = findTag(checked.tags(), "SetBackgroundColor");
    ASSERT_NE(background, nullptr) << checked.json;
    for (const char* c : {"r", "g", "b"}) EXPECT_EQ((*background)["color"][c].integer(), 0) << c;
    const Json* holder = findTag(checked.tags(), "PlaceObject", "VariableHolder");
    ASSERT_NE(holder, nullptr) << checked.json;
    auto onLoad = SwfCheck::checkActions(fromHex((*holder)["clipActions"][0]["actions"].str()));
    EXPECT_EQ(pushedStrings(onLoad)[3], "{x}") << onLoad.json;
    const Json* frameScript = findTag(checked.tags(), "DoAction");
    auto script = SwfCheck::checkActions(fromHex((*frameScript)["actions"].str()));
    EXPECT_EQ(pushedStrings(script)[1], "{parameterstorage}");
}

// Two movie areas: both found, the last one used. No variableholder: the arrays are dropped, the
// movie is still written. No movie area: the object creation fails and is logged, the movie is
// written without generated objects.
TEST_F(GeneratorTest, MovieAreaAndVariableHolderLookups) {
    {
        writeTemplate("demo.swt", templateMovie({.areas = {"moviearea", "MovieArea"}, .holder = std::nullopt}));
        arraygenerator g;
        EXPECT_EQ(generate(g, kEffectData), "Welcome.swf");
        ASSERT_TRUE(g.moviearea);
        EXPECT_EQ(g.moviearea->name, "MovieArea");
        EXPECT_NE(
            road(g).find(
                "OK...\r\nlog : Found moviearea clip...\r\nlog : Found moviearea clip...\r\nlog : Creating context"),
            std::string::npos)
            << road(g);
        auto checked = SwfCheck::checkMovie(movieBytes("Welcome.swf"));
        ASSERT_TRUE(checked.ok) << checked.error;
        for (const Json& t : checked.tags().items()) EXPECT_FALSE(t.has("clipActions") && t["clipActions"].size() > 0);
    }
    {
        writeTemplate("demo.swt", templateMovie({.areas = {}}));
        arraygenerator g;
        EXPECT_EQ(generate(g, kEffectData), "Welcome.swf");
        EXPECT_FALSE(g.ranPasses);
        EXPECT_NE(
            road(g).find("OK...\r\nlog : Warning, could not find moviearea clip...\r\n"
                         "log : Error, movie area frame not found...log : Had an exception on creation of objects : "),
            std::string::npos)
            << road(g);
        EXPECT_NE(road(g).find("log : Generating SWF file...\r\n"), std::string::npos);
        auto checked = SwfCheck::checkMovie(movieBytes("Welcome.swf"));
        ASSERT_TRUE(checked.ok) << checked.error;
        const Json* holder = findTag(checked.tags(), "PlaceObject", "VariableHolder");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ((*holder)["clipActions"].size(), 0u) << checked.json;
    }
}

// The variables a straight-line script sets, as a player computes them: pushed strings, joined by
// StringAdd, stored by SetVariable and read back by GetVariable.
std::map<std::string, std::string> variablesSet(const SwfCheck::Result& decoded) {
    std::map<std::string, std::string> set;
    std::vector<std::string> stack;
    const auto pop = [&] {
        std::string top = stack.empty() ? std::string() : stack.back();
        if (!stack.empty()) stack.pop_back();
        return top;
    };
    for (const Json& a : decoded.actions().items()) {
        const std::string action = a["action"].str();
        if (action == "Push") {
            for (const Json& v : a["values"].items())
                stack.push_back(v["value"].type() == Json::Type::String ? v["value"].str() : std::string());
        } else if (action == "StringAdd") {
            const std::string right = pop();
            stack.push_back(pop() + right);
        } else if (action == "SetVariable") {
            const std::string value = pop();
            set[pop()] = value;
        } else if (action == "GetVariable") {
            const std::string name = pop();
            stack.push_back(set.count(name) ? set[name] : std::string());
        }
    }
    return set;
}

// Effect data far beyond one action string's 64 KB: a script value of 70,000 characters (with a
// two-byte UTF-8 letter across where a piece would end) in a project the editor wrote.
TEST_F(GeneratorTest, ProjectsOfAnySizeAreEmbeddedWholeAndReopen) {
    writeTemplate("demo.swt", templateMovie());
    std::string title(64990, 'm');
    title += "\xC3\xA9";
    title += std::string(70000 - title.size(), 'n');
    std::string data = kEffectData;
    data.replace(data.find("title=Hello"), 11, "title=" + title);
    arraygenerator g;
    EXPECT_EQ(generate(g, data), "Welcome.swf");
    const Bytes swf = movieBytes("Welcome.swf");
    auto checked = SwfCheck::checkMovie(swf);
    ASSERT_TRUE(checked.ok) << checked.error;
    const Json* frameScript = findTag(checked.tags(), "DoAction");
    ASSERT_NE(frameScript, nullptr);
    auto script = SwfCheck::checkActions(fromHex((*frameScript)["actions"].str()));
    ASSERT_TRUE(script.ok) << script.error;
    const std::string block = data.substr(0, data.size() - 2);
    const std::map<std::string, std::string> set = variablesSet(script);
    ASSERT_EQ(set.count("storage"), 1u);
    EXPECT_EQ(set.at("storage"), block);
    EXPECT_EQ(set.at("title"), title);
    EXPECT_EQ(set.at("brace"), "{x}");

    const auto cut = kveffectdata::embeddedBlock(std::string(swf.begin(), swf.end()), "</GENERATED>");
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, block);
    kveffectdata reopened;
    reopened.setBuffer(*cut);
    EXPECT_EQ(reopened.actionscriptparameters_asvector, g.actionscriptparameters_asvector);
    EXPECT_EQ(reopened.generatedparameters_asvector, g.generatedparameters_asvector);
}

// A generator that makes its objects with the real descriptor passes (no system font movie).
class passesgenerator : public kvgenerate {
protected:
    void loadSystemFonts(objectcreation&) override {}
};

// A generation that cannot make what the project asks for fails, and the project file written
// before stays as it was: a template text that cannot be substituted, a font file that is not
// there.
TEST_F(GeneratorTest, AFailedGenerationLeavesTheOldFileAlone) {
    struct Case {
        const char* title;
        std::vector<std::pair<std::string, std::string>> variables;
        std::string extra;  // GENERATED and ACTIONSCRIPT lines
        const char* logLine;
    };
    const Case cases[] = {
        {"template text ending in a single brace",
         {{"storage", "{parameterstorage}"}, {"broken", "x{"}},
         "",
         "log : Setting actionscript variables failed...\r\n"},
        {"a font file that does not exist",
         {{"storage", "{parameterstorage}"}},
         "<GENERATED>\r\nfont_GS=3\r\n</GENERATED>\r\n<ACTIONSCRIPT>\r\nfont=missing.fft\r\n</ACTIONSCRIPT>\r\n",
         "log : Had an exception on creation of objects : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TagList clip;
        clip.showFrame().end();
        TagList tags;
        tags.templateMarker()
            .sprite(1, 1, clip)
            .place2(1, 1, "moviearea")
            .tag(12, setVariables(c.variables))
            .showFrame()
            .end();
        writeTemplate("demo.swt", tags.movie(1, 5));
        system.write("projects/Welcome.swf", "the project as saved before");
        std::string data = kEffectData;
        data.insert(data.find("<HTML>"), c.extra);
        passesgenerator g;
        EXPECT_THROW(generate(g, data), std::exception);
        EXPECT_NE(g.log.find(c.logLine), std::string::npos) << g.log;
        EXPECT_EQ(g.log.find("log : Generating SWF file"), std::string::npos) << g.log;
        EXPECT_EQ(system.read("projects/Welcome.swf"), "the project as saved before");
    }
}

struct SetUpCase {
    const char* title;
    std::string info;                                      // the APPLETINFO lines
    std::string type, filename, templatePath, resultPath;  // folders as in the fixture
    std::string logLine = {};
};

const SetUpCase kSetUp[] = {
    {"FLASH in any case, the file name trimmed and cut before .swf",
     "appletname=demo\r\napplettype=Flash\r\nappletfilename= Welcome.SWF \r\n", "FLASH", "Welcome",
     "templates/demo.swt", "projects/Welcome.swf"},
    {"JAVASCRIPT in any case, cut before .js",
     "appletname=demo\r\napplettype=javascript\r\nappletfilename=page.JS.old\r\n", "JAVASCRIPT", "page",
     "templates/demo.jst", "projects/page.js"},
    {"another type keeps the file name and the folders",
     "appletname=demo\r\napplettype=JAVA\r\nappletfilename=x.swf\r\n", "JAVA", "x.swf", "templates/", "projects/"},
    {"a script line with ']' before '[' is logged and the set-up goes on",
     "appletname=demo\r\napplettype=FLASH\r\nappletfilename=W\r\n</APPLETINFO>\r\n<ACTIONSCRIPT>\r\nx]y[=1\r\n",
     "FLASH", "W", "templates/demo.swt", "projects/W.swf", "log : Parsing parameter lines failed...\r\n"},
};

struct RefusedCase {
    const char* title;
    std::string info;
    std::string logLine = {};
};

const RefusedCase kRefused[] = {
    {"no applet type", "appletname=demo\r\nappletfilename=W\r\n"},
    {"no file name", "appletname=demo\r\napplettype=FLASH\r\n"},
    {"an applet name with a folder", "appletname=../demo\r\napplettype=FLASH\r\nappletfilename=W\r\n",
     "log : Error, appletname is not a plain file name : ../demo\r\n"},
    {"a file name with a folder", "appletname=demo\r\napplettype=FLASH\r\nappletfilename=sub/W\r\n",
     "log : Error, appletfilename is not a plain file name : sub/W\r\n"},
    {"an absolute file name", "appletname=demo\r\napplettype=JAVASCRIPT\r\nappletfilename=/tmp/W.js\r\n",
     "log : Error, appletfilename is not a plain file name : /tmp/W\r\n"},
    {"a file name of dots for another type", "appletname=demo\r\napplettype=JAVA\r\nappletfilename=..\r\n"},
    {"a Windows parent folder", "appletname=demo\r\napplettype=FLASH\r\nappletfilename=..\\W.swf\r\n"},
    {"a control character", "appletname=d\x01mo\r\napplettype=FLASH\r\nappletfilename=W\r\n",
     "log : Error, appletname is not a plain file name : d?mo\r\n"},
};

TEST_F(GeneratorTest, SetUpPreparesTypeNameAndPaths) {
    for (const auto& c : kSetUp) {
        SCOPED_TRACE(c.title);
        flash::SystemProperties::set("com.qe.flash.installDir", "/elsewhere");
        flash::Log::setLogger(nullptr);
        {
            kvgenerate g;
            g.initGenerator(system.path().string(), folder("templates"), work(), work(), work(),
                            "<APPLETINFO>\r\n" + c.info + "created=1608000000000\r\n</APPLETINFO>\r\n", "");
            EXPECT_EQ(g.applettype, c.type);
            EXPECT_EQ(g.appletfilename, c.filename);
            EXPECT_EQ(g.templatefilepath, system.file(c.templatePath));
            EXPECT_EQ(g.resultfilepath, system.file(c.resultPath));
            EXPECT_EQ(g.fontfilepath, c.type == "FLASH" ? system.file("templates/fontfile.swt") : "");
            EXPECT_EQ(g.created, c.logLine.empty() ? 1608000000000 : 0);
            EXPECT_EQ(g.appletname, "demo");
            EXPECT_NE(g.log.find(c.logLine), std::string::npos) << g.log;
        }
        // A FLASH set-up points the library at the system folder and its console for the rest of
        // the process; the other types leave the library alone.
        const bool isFlash = c.type == "FLASH";
        EXPECT_EQ(flash::SystemProperties::get("com.qe.flash.installDir"),
                  isFlash ? system.path().string() + "/" : "/elsewhere");
        EXPECT_EQ(std::dynamic_pointer_cast<flash::ConsoleLogger>(flash::Log::getLogger()) != nullptr, isFlash);
    }
}

TEST_F(GeneratorTest, SetUpRefusesMissingValuesAndNamesThatLeaveTheirFolder) {
    for (const auto& c : kRefused) {
        SCOPED_TRACE(c.title);
        kvgenerate g;
        EXPECT_THROW(g.initGenerator(system.path().string(), folder("templates"), work(), work(), work(),
                                     "<APPLETINFO>\r\n" + c.info + "</APPLETINFO>\r\n", ""),
                     kvgenerateerror);
        EXPECT_EQ(g.resultfilepath, work());
        EXPECT_NE(g.log.find(c.logLine), std::string::npos) << g.log;
    }
}

TEST_F(GeneratorTest, OtherTypeGeneratesNothingAndScriptEffectsFailUntilBuilt) {
    kvgenerate other;
    EXPECT_EQ(generate(other, "<APPLETINFO>\r\napplettype=JAVA\r\nappletfilename=x\r\n</APPLETINFO>\r\n"), "x");
    EXPECT_EQ(road(other), "log : Parsing template file...\r\n");

    kvgenerate script;
    EXPECT_THROW(generate(script, "<APPLETINFO>\r\napplettype=JAVASCRIPT\r\nappletfilename=x\r\n</APPLETINFO>\r\n"),
                 kvgenerateerror);
    EXPECT_TRUE(std::filesystem::is_empty(work()));
}

// Failures that end the generation: no file is left behind (or the old one is kept), and the
// caller gets an exception, never a file name.
TEST_F(GeneratorTest, FailedGenerationsThrowAndWriteNothing) {
    {
        kvgenerate g;  // no template
        EXPECT_ANY_THROW(generate(g, kEffectData));
        EXPECT_NE(road(g).find("log : Had an exception while parsing template file : "), std::string::npos) << g.log;
        EXPECT_EQ(road(g).find("OK..."), std::string::npos);
    }
    writeTemplate("demo.swt", templateMovie());
    const std::string noEnd = kEffectData.substr(0, kEffectData.rfind("</GENERATED>"));
    const std::string noStart =
        "<ACTIONSCRIPT>\r\nappletname=demo\r\napplettype=FLASH\r\nappletfilename=Welcome\r\n</ACTIONSCRIPT>\r\n"
        "<GENERATED>\r\nwidth=5\r\n</GENERATED>\r\n";
    for (const std::string& data : {noEnd, noStart}) {
        arraygenerator g;
        EXPECT_THROW(generate(g, data), kvgenerateerror);
        EXPECT_TRUE(g.log.ends_with("log : Context created...\r\n")) << g.log;
    }
    EXPECT_TRUE(std::filesystem::is_empty(work()));

    // A frame size beyond what the movie header holds: the library cannot write the movie, and
    // the file from before stays as it was.
    system.write("projects/Welcome.swf", "old");
    std::string huge = kEffectData;
    huge.replace(huge.find("width=550"), 9, "width=107374183");
    {
        arraygenerator g;
        EXPECT_THROW(generate(g, huge), kvgenerateerror);
        EXPECT_TRUE(g.log.ends_with("log : Generating SWF file...\r\nlog : SWF file generation failed...\r\n"))
            << g.log;
        EXPECT_EQ(system.read("projects/Welcome.swf"), "old");
    }
    std::filesystem::remove(work() + "Welcome.swf");

    // The movie cannot replace what stands at its path.
    std::filesystem::create_directories(work() + "Welcome.swf/kept");
    arraygenerator g;
    EXPECT_THROW(generate(g, kEffectData), kvgenerateerror);
    EXPECT_TRUE(g.log.ends_with("log : Generating SWF file...\r\nlog : SWF file generation failed...\r\n")) << g.log;
    EXPECT_TRUE(std::filesystem::is_directory(work() + "Welcome.swf/kept"));
    EXPECT_NE(system.read("logs/generator.log").find("Error writing file " + work() + "Welcome.swf"), std::string::npos)
        << system.read("logs/generator.log");
}

TEST_F(GeneratorTest, MediaNamesResolveOnlyInTheDataFolder) {
    kvgenerate g;
    g.initGenerator(system.path().string(), folder("templates"), work(), work(), work(),
                    "<APPLETINFO>\r\napplettype=JAVA\r\nappletfilename=x\r\n</APPLETINFO>\r\n", "");
    EXPECT_EQ(g.datafilepath("font", "arial.fft"), work() + "arial.fft");
    EXPECT_EQ(g.datafilepath("image", "../secret.jpg"), std::nullopt);
    EXPECT_EQ(g.datafilepath("image", "C:\\pics\\a.jpg"), std::nullopt);
    EXPECT_TRUE(
        g.log.ends_with("</APPLETINFO>\r\n"
                        "log : Error, image is not a plain file name : ../secret.jpg\r\n"
                        "log : Error, image is not a plain file name : C:\\pics\\a.jpg\r\n"))
        << g.log;
}

// Main timeline: frame 0 places "menu" (clip 5, one frame) and "box" (a shape); frame 2 places
// "Menu" (clip 4), whose frame 0 places "item" (clip 3, two frames).
class ObjectPathTest : public GeneratorTest {
protected:
    void SetUp() override {
        GeneratorTest::SetUp();
        system.init();
        TagList empty, two, menu;
        empty.showFrame().end();
        two.showFrame().showFrame().end();
        menu.place2(3, 1, "item").showFrame().end();
        TagList tags;
        tags.shape(10).sprite(3, 2, two).sprite(4, 1, menu).sprite(5, 1, empty);
        tags.place2(5, 1, "menu").place2(10, 2, "box").showFrame().showFrame().place2(4, 3, "Menu").showFrame().end();
        writeTemplate("paths.swt", tags.movie(3, 5));
        movie = flash::FlashFile::parse(system.file("templates/paths.swt"));
    }
    std::shared_ptr<flash::FlashFile> movie;
};

TEST_F(ObjectPathTest, PathsNameFramesAndClips) {
    const auto item = kvgenerate::getExistingMovieClip(*movie, "root:2.menu.item");
    const auto menu = kvgenerate::getExistingMovieClip(*movie, "menu");
    ASSERT_TRUE(item && menu);
    ASSERT_EQ(item->getFrameCount(), 2);
    ASSERT_EQ(menu->getFrameCount(), 1);
    struct Case {
        const char* path;
        std::shared_ptr<flash::Frame> frame;
    };
    const Case cases[] = {
        {"root:2.menu.item:1", item->getFrameAt(1)},
        {"ROOT:2.MENU.Item", item->getFrameAt(0)},
        {".root:2..menu.item:1.", item->getFrameAt(1)},
        {"menu", menu->getFrameAt(0)},
        {"menu:x", menu->getFrameAt(0)},
        {"menu.item", nullptr},
        {"nothing.item:7", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(kvgenerate::getExistingObjectFrame(*movie, c.path), c.frame);
    }
    for (const char* broken : {"root", "root:5.menu", "root:-1.menu", "root:2.menu.item:2", "box", "box.x", "menu:1"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(kvgenerate::getExistingObjectFrame(*movie, broken), kvgenerateerror);
    }
    // The clip lookup does not use the last frame number.
    EXPECT_EQ(kvgenerate::getExistingMovieClip(*movie, "menu:1"), menu);
    EXPECT_EQ(kvgenerate::getExistingMovieClip(*movie, "menu.item"), nullptr);
    EXPECT_THROW(kvgenerate::getExistingMovieClip(*movie, "box"), kvgenerateerror);
}

}  // namespace
