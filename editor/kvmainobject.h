#pragma once
// What the effect editor needs of the program's main object: its folders and font list, the
// main window, the browser, the screen-saver builder and the brief wait window. The shell's
// main object implements it; the editor never sees the shell itself.

#include <string>
#include <vector>

class QWidget;

class kvmainobject {
public:
    virtual ~kvmainobject() = default;

    virtual const std::string& getSystemFolder() const = 0;  // ends with a path separator
    virtual const std::string& getWorkFolder() const = 0;
    virtual const std::vector<std::string>& getFontList() const = 0;  // the fonts folder's entries
    virtual QWidget* getShellWindow() const = 0;                      // parent of dialogs and wait windows

    // Opens an address ("file://..." or a web address) in the browser.
    virtual void executeLocalURL(const std::string& address) = 0;
    // Opens "file://" + path in the browser.
    virtual void runAppletBrowser(const std::string& path) = 0;
    // Has a screen saver built from a generated file when the settings ask for it.
    virtual void createScreenSaver(const std::string& name) = 0;

    // A fresh wait window over the main window showing the text; hideBriefMessage hides it.
    virtual void showBriefMessage(const std::string& text) = 0;
    virtual void hideBriefMessage() = 0;
};
