// Pages in the browser: generated pages, previews of catalogue effects and the help pages.

#include <QPointer>
#include <QTreeWidgetItem>

#include "editor/kvutiloffline.h"
#include "flash/util/FileNameText.h"
#include "generator/kvutil.h"
#include "qtconvert/Latin1.h"
#include "editor/model/kvplayerfolder.h"
#include "shell/kvpageserver.h"
#include "shell/model/kvpreviewpage.h"
#include "shell/velumo.h"

const std::vector<std::string> velumo::helpPageFolders{"documentation", "player", "templates"};

// A file of the system folder (an effect's help page) goes through the page server with the
// system folder as the root: the page loads the player and its demo from the folders beside
// "documentation/", and the browser runs no player on a page opened from its file. Only those
// folders are offered: the rest of the system folder (the settings, the logs) is no business of
// the pages the server shows, which run movies from files users open and e-mail.
void velumo::executeLocalURL(const std::string& address) {
    const std::string insystem = "file://" + systemfolder;
    if (address.size() > insystem.size() && address.starts_with(insystem)) {
        if (const std::optional<std::string> served =
                pageServer().address(systemfolder, address.substr(insystem.size()), helpPageFolders))
            return openInBrowser(*served);
    }
    openInBrowser(address);
}

void velumo::openInBrowser(const std::string& address) {
    if (!settings.usedefaultbrowser && (!settings.browserpath || settings.browserpath->empty())) {
        showErrorMessage("Error! You have to specify a browser in the program settings first.");
        return;
    }
    if (openbrowser && settings.browserkill) {
        openbrowser->kill();
        openbrowser.reset();
    }
    const std::vector<std::string> command{settings.browserpath.value_or(""), address};
    const std::vector<std::string> argv =
        kvutiloffline::buildCommand(command, settings.usedefaultbrowser, kvutiloffline::currentOsName());
    const std::string failed = "Error! The browser " + (argv.empty() ? std::string() : argv[0]) +
                               " could not be started to open " + address + ".";
    // What the user can do about it: the system's opener may refuse (run as root, no browser
    // it may start), so a browser of their own choice is the way out.
    const std::string advice = settings.usedefaultbrowser
                                   ? "To open pages in a browser of your choice, clear \"Use Default "
                                     "Browser\" in File > Settings... and give the browser's path."
                                   : "Please check the browser path in File > Settings...";
    std::string why;
    openbrowser = kvutiloffline::executeApplication(command, settings.usedefaultbrowser, &why);
    // The launcher has printed why; the user is told too, or the page would just not appear. A
    // browser or opener may also refuse much later (run as root without its sandbox, a profile
    // in use, a busy machine): that is told when it ends, with the last thing it said, even
    // when a later page has been opened beside it.
    if (!openbrowser) {
        showErrorMessage(failed + (why.empty() ? "" : "\n" + why) + "\n" + advice);
        return;
    }
    openbrowser->onfailure = [self = QPointer<velumo>(this), failed, advice](const std::string& ended) {
        if (self) self->showErrorMessage(failed + "\n" + ended + "\n" + advice);
    };
}

kvpageserver& velumo::pageServer() {
    if (kvpageserver* scripted = kvpageserver::scripted()) return *scripted;
    if (!pageserver) pageserver = std::make_unique<kvhttppageserver>();
    return *pageserver;
}

void velumo::openPage(const std::string& folder, const std::string& file, const std::string& shows) {
    const std::optional<std::string> address = pageServer().address(folder, file, {}, shows);
    openInBrowser(address ? *address : "file://" + folder + file);
}

void velumo::runAppletBrowser(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return executeLocalURL("file://" + path);
    openPage(path.substr(0, slash + 1), path.substr(slash + 1));
}

// The guide's pages link to each other and load pictures beside them, which a page's folder
// offered for that page alone would not serve: they go as an effect's help page does.
void velumo::openHelpPage(const std::string& page) {
    const std::optional<std::string> address =
        pageServer().address(systemfolder, "documentation/" + page, helpPageFolders);
    openInBrowser(address ? *address : "file://" + systemfolder + "documentation/" + page);
}

void velumo::vlhelpitemActionPerformed() { openHelpPage("index.html"); }

void velumo::tutorialitemActionPerformed() { openHelpPage("tutorial.html"); }

void velumo::previewAppletActionPerformed(QTreeWidgetItem* item) {
    const kvappletinfo* info = kvappletcatalog::findByDisplayName(appletdefinitions, latin1(item->text(0)));
    if (!info) return;
    const std::string templates = systemfolder + "templates/";
    const std::optional<std::string> page = kvpreviewpage::build(templates, info->systemappletname, info->appletname);
    // The page takes its size and colours from the demo; without it there is nothing to show.
    if (!page) {
        showErrorMessage("Error! The demo of " + info->appletname + " could not be read from " +
                         codepage::fromFileName(templates) + ".");
        return;
    }
    if (!kvutil::saveFile(templates + "preview.html", *page)) {
        showErrorMessage("Error! The preview page " + codepage::fromFileName(templates) +
                         "preview.html could not be written (" + kvutil::lastFileError() + ").");
        return;
    }
    // The page names the demo and the player relative to itself, so it is opened where it was
    // written, with the player beside it; the server offers the demo it shows.
    std::string why;
    if (!kvplayerfolder::provide(systemfolder + "player/", templates, &why) && !why.empty()) {
        showErrorMessage("Error! The player could not be copied beside the preview page: " + why + ".");
        return;
    }
    openPage(templates, "preview.html", kvpreviewpage::demoName(templates, info->systemappletname));
}
