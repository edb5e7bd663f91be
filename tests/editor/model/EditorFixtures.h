/*
 * Builds editor projects for the tests from a type name, a definition script and stored data, with
 * no widgets involved. The project constructor runs the set-up in a fixed order: the tag table is
 * configured for the type, then the stored values and the definitions are parsed, and the plan is
 * built last from all three. write and control then work only on that plan. readData and crlf
 * supply the inputs in the form the parsers and the writer use.
 */
#pragma once
// Projects for the editor tests: the built-in applet types and the plain set-up of one project
// (tag table, stored values, definitions, plan) without widgets.

#include <fstream>
#include <sstream>
#include <string>

#include "editor/model/kveffectdatawriter.h"
#include "editor/model/kvparameterreader.h"
#include "editor/model/kvprojectplan.h"
#include "editor/model/kvvelumoparser.h"

namespace editortest {

// Two entries, keyed FLASH and JAVASCRIPT, each a list of rows followed by a list of built-in
// parameter rows; project::types is filled from it before parseAppletConfiguration runs.
inline kvapplettypetable builtinTypes() {
    return {
        {"FLASH",
         {"ACTIONSCRIPT;HTML;GENERATED,255,s;s;m,i;h;h,n;n;s,m;n;n,s;m;s", "ACTIONSCRIPT,0,s,i,n,m,s",
          "GENERATED,1,m,i,s,n,s", "ACTIONSCRIPT;GENERATED,2,s;m,i;i,n;s,m;n,s;s"},
         {"integer,width,General,Applet Width,The applet width.,255,0;-",
          "integer,height,General,Applet Height,The applet height.,255,0;-",
          "selection,quality,General,Applet Quality,Lower quality gives higher speed (affects "
          "anti-aliasing).,Best;High;Medium;AutoHigh;AutoLow;Low,1,255,0;-",
          "selection,mode,General,Window Mode,The window mode (only Internet Explorer 4 or "
          "later).,opaque;transparent,1,255,0;-",
          "text,appletfilename,General,File name,The applet's file name (change to create a new file).,-1,0;-"}},
        {"JAVASCRIPT",
         {"JAVASCRIPT,3,s,i,n,m,s", "HTMLGENERATOR,4,m,h,s,n,m", "JAVASCRIPT;HTMLGENERATOR,5,s;m,i;h,n;s,m;n,s;m"},
         {"text,appletfilename,General,File name,The applet's file name (change to create a new file).,-1,0;-"}},
    };
}

// Binary mode keeps CR/LF pairs exactly as stored. A missing file gives an empty string, not an
// error, because an unopened stream copies nothing into s.
inline std::string readData(const std::string& name) {
    std::ifstream in(std::string(VELUMO_TEST_DATA_DIR) + "/editor/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Line ends as the writer makes them.
inline std::string crlf(const std::string& text) {
    // Only a bare \n is handled: "a\nb" becomes "a\r\nb", but text that already holds "\r\n" would
    // come out as "\r\r\n".
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct project {
    // Member initialisers run before the constructor body, so parseAppletConfiguration below
    // already sees the built-in table.
    kvapplettypetable types = builtinTypes();
    kvvelumoparser tags;
    kvparameterreader values;
    kvvelumoobject definitions;
    kvprojectplan plan;

    project(const std::string& type, const std::string& peq, const std::string& data) {
        tags.applettype = type;
        // The type is set on tags first, because the configuration call takes no type of its own.
        tags.parseAppletConfiguration(types);
        values.parseParameters(data);
        definitions = tags.parsePEQScriptFile(peq);
        // Built last, because the plan needs the definitions, the values and the configured tags
        // together.
        plan = kvprojectplan::build(definitions, values, tags);
    }

    // A fixed default for created lets two writes of equal projects compare equal.
    std::string write(int64_t created = 1000) const { return kveffectdatawriter::write(tags, plan, created); }

    // Returns the first control with that name, or nullptr when there is none. The pointer points
    // into plan.controls, so it goes stale if that vector is changed.
    const kvcontrolspec* control(const std::string& name) const {
        for (const kvcontrolspec& c : plan.controls)
            if (c.name == name) return &c;
        return nullptr;
    }
};

}  // namespace editortest
