#pragma once
// The user settings of the shell and their file "settings.dat": one "key=value" line per
// setting, CR LF after each, in a fixed order. Plain data and text: the main object holds the
// program's one copy, which the dialogs edit, and keeps the SMTP password in protected storage.

#include <optional>
#include <string>
#include <string_view>

struct kvsettings {
    // The screen saver's extension before one is chosen, and in place of one that is none.
    static constexpr const char* defaultscreensaverextension = "scr";

    // Texts may be none: a line that ends right after its "=" reads so, and then leaves a
    // dialog field as it was. Written as the empty text (the extension as its default).
    bool usedefaultbrowser = true;
    std::optional<std::string> browserpath;
    bool browserkill = true;
    bool showhelpfilesinbrowser = true;
    std::optional<std::string> smtpserver = std::string();
    std::optional<std::string> smtpusername = std::string();
    std::optional<std::string> smtppassword = std::string();
    bool createscreensaver = false;
    std::optional<std::string> screensaverextension = std::string(defaultscreensaverextension);
    // Empty until the defaults name the files in the system folder.
    std::optional<std::string> screensaverreadmepath = std::string();
    std::optional<std::string> screensaveraboutpath = std::string();

    // The defaults, with the screen-saver texts in the system folder (which ends in a separator).
    static kvsettings defaults(const std::string& systemfolder);

    // Applies the lines of a settings file over the current values: lines split at CR and LF,
    // each line at "=" with empty pieces vanishing; keys in any case, unknown keys ignored, a
    // later line wins; a boolean is true only for the exact value "true".
    void read(std::string_view text);

    // The file text. The password line is always written empty: the password is not kept here.
    std::string write() const;
};
