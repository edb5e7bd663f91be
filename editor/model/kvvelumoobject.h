#pragma once
// The parsed parameter definitions of one effect: per parameter kind a set of parallel
// arrays, all of the length that the count pass found for that kind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One definition: its comma-separated fields (field 0 the kind, field 1 the name, ...).
using kvdefinition = std::vector<std::string>;

struct kvvelumoobject {
    std::optional<std::string> appletfilename, applettype;  // set by the editor's construction
    bool configurable = false;                              // true once the fill pass has run
    std::optional<std::string> sections;                    // ";"-separated section names
    std::optional<std::string> dependencies;
    std::optional<std::string> maxitems, maxiteminfo;

    int32_t ncolors = 0, ntexts = 0, nintparams = 0, ndoubleparams = 0, nfiles = 0, ntextcoordinates = 0,
            nconditions = 0, nfonts = 0, ntextgrids = 0, ntextbooks = 0, ntrees = 0, nselections = 0, nconstants = 0;

    std::vector<std::string> colors, colorsections, colortexts, colorsinfo;
    std::vector<bool> severalitemscolor, colorleaders;
    std::vector<int32_t> colorgroups, colorgenerators;
    std::vector<std::string> colorgeneratorstrings;

    std::vector<std::string> texts, textsections, texttexts, textsinfo;
    std::vector<bool> severalitemstext, textleaders;
    std::vector<int32_t> textgroups, textgenerators;
    std::vector<std::string> textgeneratorstrings;

    std::vector<std::string> intparams, intparamsections, intparamtexts, intparamsinfo;
    std::vector<bool> severalitemsintparam, intleaders;
    std::vector<int32_t> intgroups, intgenerators;
    std::vector<std::string> intgeneratorstrings;

    std::vector<std::string> doubleparams, doubleparamsections, doubleparamtexts, doubleparamsinfo;
    std::vector<bool> severalitemsdoubleparam, doubleleaders;
    std::vector<int32_t> doublegroups, doublegenerators;
    std::vector<std::string> doublegeneratorstrings;

    std::vector<std::string> files, filesections, filetexts, filesinfo;
    std::vector<bool> severalitemsfile, fileleaders;
    std::vector<int32_t> filegroups;
    std::vector<std::string> fileextensions;
    std::vector<int32_t> filegenerators;
    std::vector<std::string> filegeneratorstrings;

    std::vector<std::string> ditems, ditemsections;

    std::vector<std::string> conditions, conditionsections, conditiontexts, conditionsinfo;
    std::vector<int32_t> conditiongenerators;                           // stay 0
    std::vector<std::optional<std::string>> conditiongeneratorstrings;  // stay unset

    std::vector<std::string> fonts, fontsections, fonttexts, fontsinfo;
    std::vector<int32_t> fontgenerators;                           // stay 0
    std::vector<std::optional<std::string>> fontgeneratorstrings;  // stay unset

    std::vector<std::string> textgrids, textgridsections, textgridtexts, textgridsinfo;

    std::vector<std::string> textbooks, textbooksections, textbooktexts, textbooksinfo;
    std::vector<int32_t> textbookswitch, textbookgenerators;
    // A book definition of six fields has no generator string at all.
    std::vector<std::optional<std::string>> textbookgeneratorstrings;

    std::vector<std::string> trees, treesections, treetexts, treeinfo;
    // Per tree its subtype definitions, each without the "treesubtype" kind and the tree name.
    // Every attached subtype holds at least the fields its kind reads (checked when parsing).
    std::vector<std::vector<kvdefinition>> treesubtypes;
    std::vector<std::string> treeseparators;
    std::vector<int32_t> treebases;

    std::vector<std::string> selections, selectionsections, selectiontexts, selectionsinfo;
    std::vector<std::string> selectionitems;
    std::vector<int32_t> selectiontypes, selectiongenerators;
    std::vector<std::string> selectiongeneratorstrings;

    std::vector<std::string> constants, constantvalues;
    std::vector<bool> constantvisibility;
    std::vector<int32_t> constantgenerators;
    std::vector<std::string> constantgeneratorstrings;
};
