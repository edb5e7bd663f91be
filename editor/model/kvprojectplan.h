#pragma once
// One project of the editor as plain data: the pages, every parameter's control with its place
// and its value, and the constants. Built from the parsed definitions and the values a saved
// file holds; the editor panel makes widgets from it, and the effect-data writer reads it back
// with the values the widgets hold by then. Building the whole plan first means a project
// whose definitions or values cannot be used is refused before the current one is touched.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/kvpagegrid.h"
#include "editor/model/kvtreefieldmodel.h"
#include "editor/model/kvvelumoobject.h"

class kvparameterreader;
class kvvelumoparser;

// Definitions that cannot make an editor (no "sections" definition, too many sections).
class kvprojecterror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One tree sub-parameter as the tree field registers it, with its stored node values.
struct kvtreesubparameter {
    kvtreefieldmodel::kind kind = kvtreefieldmodel::text;
    std::string name, tag, info;
    std::string leader;                // texts and files
    std::string items, selectiontype;  // selections
    int32_t generator = 0;
    std::string generatorstring;
    kvtreevalues stored;
};

struct kvcontrolspec {
    // In the order the editor creates the families.
    enum family { color, tree, choice, field, box, area, selection, book, filelist, filefield };

    family kind = field;
    std::string name, label, info;
    int section = 0;
    kvpagegrid::cell cell;
    // False for a parameter that found no room on its page: it gets no control, and its value
    // stays as it was loaded and is written back so, rather than lost from the project.
    bool shown = true;
    int32_t generator = 0;
    // Books of six fields have none.
    std::optional<std::string> generatorstring;
    int32_t group = 0;  // areas and file lists
    bool leader = false;

    // The value. Fields, areas (lines joined by CR LF), file fields and selections of a type
    // other than 0 use `text`; colours `number` (0xRRGGBB); selections of type 0 `number` (the
    // chosen position, -1 for none); boxes `checked`; books and file lists `items`.
    std::string text;
    int32_t number = 0;
    bool checked = false;
    std::vector<std::string> items;

    std::string selectionitems;  // ";"-separated
    int32_t selectiontype = 0;
    std::string extensions;  // file fields and lists

    // Trees: how the field is set up, and what it answers when the data is written.
    std::string separator;
    int32_t base = 0;
    std::vector<kvtreesubparameter> subparameters;
    kvtreeparameters treevalues;

    bool isAppletFileName() const;

    // A whole number as the generator reads one: an optional "-" and digits within 32 bits (not
    // read as 0 unless it is 0).
    static bool isWholeNumber(std::string_view text);
    // Whether the movie generator reads this parameter's value itself as a whole number: a
    // single-line field for the stage size ("width", "height") or for a font size (generator
    // string of descriptor type 4) of a FLASH effect. The effects' scripts read every other value.
    bool generatorReadsWholeNumber(std::string_view applettype) const;
};

struct kvprojectplan {
    std::string appletname, appletfilename;
    std::vector<std::string> sectionnames;  // "General" first
    std::vector<kvcontrolspec> controls;    // creation order; those that found no place not shown
    struct constant {
        std::string name, value;
        bool visible = false;
        int32_t generator = 0;
        std::string generatorstring;
    };
    std::vector<constant> constants;
    std::optional<std::string> maxitemsname;

    // The first section named so exactly; 0 ("General") when none is.
    int getIntSection(const std::string& name) const;
    // What the user is told when parameters found no room on their pages: their labels and
    // that their values are kept. Nothing when every parameter is shown.
    std::optional<std::string> unshownNotice() const;
    // Those parameters' labels with their pages, joined by ", "; empty when every one is shown.
    std::string unshownNames() const;

    // Raises kvprojecterror, kvtreevalueerror and the tree model's errors for values that
    // cannot be shown.
    static kvprojectplan build(const kvvelumoobject& definitions, const kvparameterreader& values,
                               const kvvelumoparser& tags, int editorwidth = 640, int editorheight = 460);
};

// Registers the tree's sub-parameters with their stored values on a tree field or its model.
template <class Registrar>
void registerSubparameters(Registrar& model, const kvcontrolspec& tree) {
    for (const kvtreesubparameter& s : tree.subparameters) {
        switch (s.kind) {
            case kvtreefieldmodel::text:
                model.addText(s.name, s.tag, s.info, s.stored, s.leader, s.generator, s.generatorstring);
                break;
            case kvtreefieldmodel::file:
                model.addFile(s.name, s.tag, s.info, s.stored, s.leader, s.generator, s.generatorstring);
                break;
            case kvtreefieldmodel::selection:
                model.addSelection(s.name, s.tag, s.items, s.selectiontype, s.stored, s.generator, s.generatorstring);
                break;
            case kvtreefieldmodel::color:
                model.addColor(s.name, s.tag, s.info, s.stored, s.generator, s.generatorstring);
                break;
            case kvtreefieldmodel::condition:
                model.addCondition(s.name, s.tag, s.info, s.stored, s.generator, s.generatorstring);
                break;
        }
    }
}

// The tree values a tree field would hand out for its stored values, without a widget.
kvtreeparameters kvtreevaluesOf(const kvcontrolspec& tree);
