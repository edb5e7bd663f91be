#pragma once
// Generations of the descriptor passes' tests: a template movie with the clips the generator
// looks for, the system font movie the build makes, and a fresh install folder to generate in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BuildDir.h"
#include "flash/api/Instance.h"
#include "generator/kvgenerate.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

namespace generatortest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The system font movie the build makes from free fonts.
inline std::string systemFontMovie() {
    const std::string movie = readFile(std::string(VELUMO_BUILD_DIR) + "/system/templates/fontfile.swt");
    if (movie.empty()) throw std::runtime_error("no system font movie (the build makes templates/fontfile.swt)");
    return movie;
}

struct templateoptions {
    bool marker = false;       // tag 51: the movie is processed as a template
    bool exportPages = false;  // frame 0 exports "pages" as "pagesclip"
};

// "moviearea" (clip 1) and "variableholder" (clip 2) in frame 0 of the main timeline, and
// "pages" (clip 3, two frames) for the descriptors that name an object path. SWF 5: the
// clip-action form the library writes.
inline velumo_test::Bytes templateMovie(const templateoptions& o = {}) {
    velumo_test::TagList one, two;
    one.showFrame().end();
    two.showFrame().showFrame().end();
    velumo_test::TagList tags;
    if (o.marker) tags.templateMarker();
    tags.sprite(1, 1, one).sprite(2, 1, one).sprite(3, 2, two);
    tags.place2(1, 1, "moviearea").place2(2, 2, "variableholder").place2(3, 3, "pages");
    if (o.exportPages) tags.exportAsset(3, "pagesclip");
    return tags.showFrame().end().movie(1, 5);
}

// Stands in for the descriptor passes: one array "texts" of the given texts, which the template's
// own script may read, and what the object creation was handed. Templates without a system
// font movie do.
class arraygenerator : public kvgenerate {
public:
    explicit arraygenerator(std::vector<std::string> texts) : texts_(std::move(texts)) {}

    std::shared_ptr<flash::Instance> moviearea;
    bool ranPasses = false;

protected:
    void loadSystemFonts(objectcreation&) override {}
    void runDescriptorPasses(objectcreation& c) override {
        ranPasses = true;
        moviearea = c.moviearea;
        c.builder.newArray("texts");
        for (int i = 0; i < static_cast<int>(texts_.size()); ++i)
            c.builder.setArray("texts", i, texts_[static_cast<std::size_t>(i)]);
    }

private:
    std::vector<std::string> texts_;
};

// Whether the log holds the line.
inline bool contains(const std::string& log, const std::string& line) {
    return log.find(line + "\r\n") != std::string::npos;
}

// An install folder with the system font movie, a template "demo" and a project folder.
class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(system.file("projects"));
        system.write("templates/fontfile.swt", systemFontMovie());
        useTemplate(templateMovie());
    }
    void useTemplate(const velumo_test::Bytes& t) const {
        system.write("templates/demo.swt", std::string(t.begin(), t.end()));
    }
    // A file of the project folder, where the effect data's media lie.
    void media(const std::string& name, const std::string& bytes) const { system.write("projects/" + name, bytes); }
    std::string folder() const { return system.file("projects") + "/"; }

    // Generates the movie from the generated section's lines (width 550 and height 400 come
    // first) and answers what the independent parser read.
    SwfCheck::Result generate(kvgenerate& g, const std::string& generated) const {
        const std::string data =
            "<APPLETINFO>\r\nappletname=demo\r\napplettype=FLASH\r\nappletfilename=out\r\n</APPLETINFO>\r\n"
            "<GENERATED>\r\nwidth=550\r\nheight=400\r\n" +
            generated + "</GENERATED>\r\n";
        g.initGenerator(system.path().string(), system.file("templates"), folder(), folder(), folder(), data, "");
        EXPECT_EQ(g.generateFile(), "out.swf");
        const std::string swf = system.read("projects/out.swf");
        return SwfCheck::checkMovie(velumo_test::Bytes(swf.begin(), swf.end()));
    }

    velumo_test::InstallDir system = velumo_test::InstallDir::withShippedMessages();
};

}  // namespace generatortest
