#pragma once
// What the shell's dialogs ask of the program they belong to: the window they stand over, the
// program's name and folders, the error box, the wait window, the font list, the help pages and
// the writing of the settings they edit. The dialogs that edit settings are handed the settings
// object itself; none of them sees the main object.

#include <string>

class QWidget;

class kvdialoghost {
public:
    virtual ~kvdialoghost() = default;

    // The title of the one open dialog every "..." and File > Open share.
    static constexpr const char* openfiletitle = "Open File...";

    virtual const std::string& getProgramName() const = 0;
    virtual QWidget* getShellWindow() const = 0;             // the dialogs' parent
    virtual const std::string& getSystemFolder() const = 0;  // ends with a path separator
    virtual const std::string& getWorkFolder() const = 0;

    // The shell's modal error box: "Error!", the text and OK.
    virtual void showErrorMessage(const std::string& text) = 0;
    // A fresh wait window over the main window showing the text; hideBriefMessage hides it.
    virtual void showBriefMessage(const std::string& text) = 0;
    virtual void hideBriefMessage() = 0;
    // Lists the fonts folder again, after a font was added to it.
    virtual void updateFontList() = 0;
    // Opens the help page of that name in the browser.
    virtual void openHelpPage(const std::string& page) = 0;
    // Writes the settings as they now stand to "settings.dat" (and the password to protected
    // storage).
    virtual void saveSettings() = 0;
};
