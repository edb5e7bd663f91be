// Projects: a new project from a catalogue effect, opening an effect file, and Save As.
//
// Opened files are outside input. A file the editor cannot take leaves the shown project, the
// work folder and the window as they were, and names read from a file never leave the folder
// they are joined to.

#include <iostream>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMainWindow>

#include "editor/kvvelumoconfiguration.h"
#include "generator/kveffectdata.h"
#include "flash/util/FileNameText.h"
#include "generator/kvutil.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "shell/model/kvprojectfiles.h"
#include "shell/velumo.h"

namespace {

// Shown in the wait window while an effect's data is read; every return after it is shown hides
// the window again.
const char* const parsingmessage = "Parsing Effect Data...";
// Shown when a new project has no definitions file, and when the editor turns a project down.
const char* const corruptedmessage = "Error! Parameter data was corrupted!";
// The last sentence of the box mayDiscardEdits shows when a project would replace the edited form.
const char* const replacequestion = "Open another effect without them?";
// Shown when the editor throws while it takes a project.
const char* const templatesmissing =
    "Error! An error occurred when generating. It seems that the template files for this applet could not be "
    "found.";

}  // namespace

// The system folder is joined without a separator, so it has to end with one: "/opt/v/" gives
// "/opt/v/templates/".
std::string velumo::templatesFolder() const { return systemfolder + "templates/"; }

void velumo::showProject(const std::string& applettype, const std::string& filename) {
    innermessagelabel->hide();
    // The file name is the file system's, the rest a text.
    shell->setWindowTitle(qtext(kvprojectfiles::windowTitle(programname, applettype, "")) + qpath(filename));
    // Save As reads the applet type and file name from the editor, which holds them once
    // setupPEQDialog has succeeded.
    saveasitem->setEnabled(true);
}

// Asks first, then reads the effect's definitions and sample from the templates folder, copies the
// sample and its media into the work folder, and hands the sample to the editor with the work
// folder as the project's folder.
void velumo::openNewFile(const std::string& systemname) {
    // Asked before anything is read or written, so declining leaves the form and the work folder
    // untouched.
    if (!mayDiscardEdits(replacequestion)) return;
    const std::string templates = templatesFolder();
    // A missing definitions file is reported only after the sample has been read and copied.
    const std::optional<std::string> definitions = kvutil::readFileLocal(templates + systemname + ".peq");
    const kvprojectfiles::newproject plan = kvprojectfiles::planNewProject(templates, systemname);

    // For "snow" the question names "snow1" with plan.extension, while the file written below
    // takes plan.sampleextension.
    const std::string asked = systemname + "1" + plan.extension;
    if (QFileInfo::exists(qpath(workfolder + asked)) &&
        !platform::dialogs().okCancel(
            shell, "Overwrite file",
            qtext("A file " + asked + " already exists in your work folder. Do you want to overwrite it?")))
        return;

    // From here on, every return hides the wait window before it leaves.
    showBriefMessage(parsingmessage);
    const std::string filename = systemname + "1" + plan.sampleextension;
    const std::optional<std::string> sample = kvutil::readFileLocal(templates + systemname + plan.sampleextension);
    // Without a sample nothing has been written and the form stays as it was.
    if (!sample) {
        hideBriefMessage();
        showErrorMessage("Error! The template for this applet is not available.");
        return;
    }
    // Only a sample that carries an embedded block ending at the type's end marker is written to
    // the work folder, with the media its data names; the editor gets the sample either way.
    if (const auto block = kveffectdata::embeddedBlock(*sample, kvprojectfiles::endMarker(plan.applettype))) {
        if (!kvutil::saveFile(workfolder + filename, *sample)) {
            hideBriefMessage();
            showErrorMessage("Error! The file " + codepage::fromFileName(workfolder + filename) +
                             " could not be written (" + kvutil::lastFileError() + ").");
            return;
        }
        // No list of left-out files is asked for, so media that cannot be copied go unreported
        // here.
        kvprojectfiles::copyMediaFiles(templates, workfolder,
                                       kvprojectfiles::mediaFiles(kvprojectfiles::load(*block), templates));
    }
    // Without its definitions the editor can make nothing of the effect's data.
    bool shown = false;
    if (definitions)
        shown = setupPEQDialog(*definitions, *sample, systemname, plan.applettype, workfolder);
    else
        showErrorMessage(corruptedmessage);
    // Hidden before the check below so that neither outcome leaves the wait window up.
    hideBriefMessage();
    if (!shown) return;
    showProject(plan.applettype, filename);
    std::cout << "Visibility " << (shell->isVisible() ? "true" : "false") << std::endl;
    shell->show();
}

// The dialog starts in the work folder and offers the three effect file kinds; an empty answer
// means it was cancelled, and nothing happens.
void velumo::openexistingfileitemActionPerformed() {
    platform::FileRequest request;
    request.title = openfiletitle;
    request.folder = qpath(workfolder);
    request.patterns = {"*.swf", "*.js", "*.prm"};
    const QString chosen = platform::dialogs().openFile(shell, request);
    if (!chosen.isEmpty()) openExistingFile(localpath(chosen));
}

// Reads and parses the file, finds its definitions, asks about unsaved edits, then hands it to the
// editor; the work folder moves to the file's folder only when the editor accepts it.
void velumo::openExistingFile(const std::string& path) {
    const std::optional<std::string> text = kvutil::readFileLocal(path);
    if (!text) {
        showErrorMessage("Error! The file " + codepage::fromFileName(path) + " could not be read (" +
                         kvutil::lastFileError() + ").");
        return;
    }
    showBriefMessage(parsingmessage);
    const kvprojectfiles::effectfile file = kvprojectfiles::readEffectFile(*text);
    // The parser's own message is shown as it is.
    if (!file.error.empty()) {
        showErrorMessage(file.error);
        hideBriefMessage();
        return;
    }
    // The effect's name picks its definitions in the templates folder, and no other file.
    std::optional<std::string> definitions;
    // A bare name such as "snow" reads "templates/snow.peq"; a name like "../x" or an empty one
    // reads nothing and ends in the error below.
    if (!file.appletname.empty() && kvutil::isBareFileName(file.appletname))
        definitions = kvutil::readFileLocal(templatesFolder() + file.appletname + ".peq");
    if (!definitions) {
        showErrorMessage(
            "Error! The template for this effect does not exist or this applet is not supported by your version.");
        hideBriefMessage();
        return;
    }
    // Asked only once the file is known to open: a file that cannot replace the form leaves it.
    if (!mayDiscardEdits(replacequestion)) {
        hideBriefMessage();
        return;
    }
    // The project's folder is the opened file's own, not the work folder.
    const std::string folder = kvprojectfiles::folderOf(path);
    if (setupPEQDialog(*definitions, file.block, file.appletname, file.applettype, folder)) {
        // Changed only after the editor accepted the project, so a refused file leaves the work
        // folder as it was.
        workfolder = folder;
        showProject(file.applettype, file.appletfilename);
    }
    hideBriefMessage();
}

// Lists the folder's entries for the editor, then asks it to take the project; false means it
// refused (corruptedmessage) or threw (templatesmissing). The system name is not used.
bool velumo::setupPEQDialog(const std::string& definitions, const std::string& data, const std::string&,
                            const std::string& applettype, const std::string& folder) {
    std::vector<std::string> files;
    QDir dir(qpath(folder));
    // Hidden and system files are listed too, so the editor sees every entry; "." and ".." are
    // left out.
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The list keeps the order the directory gives.
    dir.setSorting(QDir::Unsorted);
    for (const QString& name : dir.entryList()) files.push_back(localpath(name));
    try {
        if (conf->setProject(files, definitions, data, applettype, appletconfiguration, systemfolder, folder,
                             templatesFolder())) {
            conf->show();
            return true;
        }
        showErrorMessage(corruptedmessage);
    } catch (const std::exception& e) {
        // The exception's text goes to both standard output and standard error; the user sees only
        // the general message.
        std::cout << e.what() << std::endl;
        std::cerr << "exception while setting up the editor: " << e.what() << std::endl;
        showErrorMessage(templatesmissing);
    }
    return false;
}

// Proposes a name from the editor's current file name and type, starts in the folder chosen last,
// and splits the chosen path into folder and name for saveFileAs.
void velumo::saveasitemActionPerformed() {
    const std::string applettype = conf->getApplettype();
    const kvprojectfiles::savename proposal = kvprojectfiles::proposeSaveName(conf->getAppletFileName(), applettype);
    platform::FileRequest request;
    request.title = "Save As...";
    request.folder = qpath(savefolder);
    request.fileName = qpath(proposal.filename);
    request.patterns = {qtext(proposal.filter)};
    const QString chosen = platform::dialogs().saveFile(shell, request);
    if (chosen.isEmpty()) return;
    const std::string path = localpath(chosen);
    // Kept even when the save below fails, so the next dialog starts here.
    savefolder = kvprojectfiles::folderOf(path);
    // The folder is a prefix of the path, so folder + name rebuilds it exactly: "/a/b/c.swf" with
    // folder "/a/b/" gives "c.swf".
    saveFileAs(savefolder, path.substr(savefolder.size()));
}

// Copies the project's file from the work folder to folder + filename, copies the media it names,
// then moves the editor, the work folder and the window title to the copy.
void velumo::saveFileAs(const std::string& folder, const std::string& filename) {
    if (folder.empty() || filename.empty()) {
        showErrorMessage("Error! You must select a file!");
        return;
    }
    if (QFileInfo::exists(qpath(folder + filename)) &&
        !platform::dialogs().okCancel(
            shell, "Overwrite file",
            qtext("A file " + codepage::fromFileName(filename) +
                  " already exists in the folder you have chosen. Do you want to overwrite it?")))
        return;

    const std::string applettype = conf->getApplettype();
    const std::optional<std::string> current = conf->getAppletFileName();
    const std::string oldname = kvprojectfiles::withExtension(current.value_or(""), applettype);
    // The current name comes from the project's effect data: it is read only as a file of the
    // work folder itself.
    std::optional<std::string> text;
    // A name with a folder part is not read at all, and the error says so instead of giving a file
    // error.
    const bool bare = kvutil::isBareFileName(oldname);
    if (bare) text = kvutil::readFileLocal(workfolder + oldname);
    if (!text) {
        showErrorMessage("Error! The project file " + codepage::fromFileName(oldname) +
                         " could not be read from your work folder (" +
                         (bare ? kvutil::lastFileError() : "not a plain file name") + ").");
        return;
    }
    // A copy that was not made leaves the project, its name and its folder as they were.
    const auto block = kveffectdata::embeddedBlock(*text, kvprojectfiles::endMarker(applettype));
    if (!block) {
        showErrorMessage("Error! This is not a valid Flash or JavaScript file.");
        return;
    }
    // The project file is copied as it is, not generated again.
    if (!kvutil::saveFile(folder + filename, *text)) {
        showErrorMessage("Error! The file " + codepage::fromFileName(folder + filename) + " could not be written (" +
                         kvutil::lastFileError() + ").");
        return;
    }
    // The editor takes the new name only after the copy has been written.
    conf->setAppletFileName(filename);
    std::vector<std::string> leftout;
    // Media are copied from the old work folder, so this has to come before workfolder is switched
    // below.
    kvprojectfiles::copyMediaFiles(workfolder, folder,
                                   kvprojectfiles::mediaFiles(kvprojectfiles::load(*block), workfolder), &leftout);
    conf->setWorkFolder(folder);
    workfolder = folder;
    showProject(applettype, filename);
    // The copy's movie lacks them when it is created again, and a folder published as it is lacks
    // them now.
    if (!leftout.empty()) {
        std::string names;
        // Names are joined with ", ", for example "a.png, b.mp3".
        for (const std::string& name : leftout) names += (names.empty() ? "" : ", ") + codepage::fromFileName(name);
        showErrorMessage("Error! These files that " + codepage::fromFileName(filename) +
                         " uses could not be copied to " + codepage::fromFileName(folder) + ": " + names + ".");
    }
}
