#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Json.h"

// The independent SWF checker: hands bytes we wrote to the npm parsers swf-parser and
// avm1-parser (tests/support/js/check.js) and returns what they decoded. Each call starts one
// node process; check several movies with one checkMovies call where a test has many.
class SwfCheck {
public:
    struct Result {
        bool ok = false;
        std::string error;  // the parser's error when not ok
        std::string json;   // the whole answer line
        Json value;         // parsed answer: value["movie"] or value["actions"]
        const Json& movie() const { return value["movie"]; }
        const Json& tags() const { return value["movie"]["tags"]; }
        const Json& actions() const { return value["actions"]; }
    };

    static Result checkMovie(std::span<const uint8_t> swf);
    static std::vector<Result> checkMovies(const std::vector<std::vector<uint8_t>>& swfs);
    // Action records (up to and including End).
    static Result checkActions(std::span<const uint8_t> actions);
    // Several action lists with one node process.
    static std::vector<Result> checkActionLists(const std::vector<std::vector<uint8_t>>& lists);
    // From what checkActions decoded: every Jump, If, DefineFunction(2) body and With block whose
    // end does not fall on the start of a decoded action or on the end of the list, described
    // for a test message ("Jump at 5 leads to 7"). Empty when every branch lands.
    static std::vector<std::string> strayBranches(const Result& decoded);

    // An uncompressed movie around a body that starts with the frame count (the form the main
    // script writes): "FWS", version, file length, frame RECT, rate (8.8), body.
    static std::vector<uint8_t> wrapBody(std::span<const uint8_t> body, int xmax = 11000, int ymax = 8000,
                                         int rate = 12 << 8, int version = 6);
    // The same around a tag list (which should end with an End tag).
    static std::vector<uint8_t> wrapTags(std::span<const uint8_t> tags, int frameCount = 1, int version = 6);

    // Tag type names of a tag list, in order ("PlaceObject", "ShowFrame", ...).
    static std::vector<std::string> tagTypes(const Json& tags);

private:
    static std::vector<Result> run(const std::vector<std::pair<std::string, std::span<const uint8_t>>>& requests);
};
