// Screen-saver building: after every generation of a movie, when the setting is on, the
// builder component turns the movie and the read-me and about texts into a screen saver in the
// work folder; the screen-saver dialog edits the settings it uses.

#include <exception>
#include <iostream>

#include "platform/ScreensaverBuilder.h"
#include "shell/kvscreensaverdialog.h"
#include "shell/model/kvsettings.h"
#include "shell/velumo.h"

namespace {

// The screen saver's name: the generated file's stem less its last character (a new project's
// movie is the effect's name followed by "1"), then the extension as the user typed it.
std::string screenSaverName(const std::string& file, const std::string& extension) {
    std::string stem = file.substr(0, file.rfind('.'));
    if (!stem.empty()) stem.pop_back();
    return stem + "." + extension;
}

}  // namespace

void velumo::screensaveritemActionPerformed() { ScreensaverDialog->showSettings(); }

void velumo::createScreenSaver(const std::string& file) {
    // Script effects are never packaged.
    if (!settings.createscreensaver || file.empty() || file.find(".swf") == std::string::npos) return;
    try {
        // The name comes from the effect data; whatever it holds, the screen saver stays in the
        // work folder.
        if (file.find_first_of("/\\") != std::string::npos)
            throw platform::BuilderError("the movie " + file + " is not in the work folder");
        const std::string extension = settings.screensaverextension.value_or(kvsettings::defaultscreensaverextension);
        if (!kvscreensaverdialog::isSafeExtension(extension))
            throw platform::BuilderError("the screensaver extension " + extension +
                                         " holds a path separator or a control character");
        const std::string name = screenSaverName(file, extension);
        std::unique_ptr<platform::ScreensaverBuilder> builder =
            platform::createScreensaverBuilder(screensaverframe, platform::builderProgId);
        builder->setProperty("ScreenSaver", workfolder + name);
        builder->setProperty("ReadMe", settings.screensaverreadmepath.value_or(""));
        builder->setProperty("About", settings.screensaveraboutpath.value_or(""));
        builder->setProperty("Movie", workfolder + file);
        builder->invoke("Build");
    } catch (const std::exception& e) {
        std::cout << "Error! : " << e.what() << std::endl;
    }
}
