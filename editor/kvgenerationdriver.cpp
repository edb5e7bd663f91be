#include "editor/kvgenerationdriver.h"

#include <iostream>
#include <stdexcept>

#include <QCoreApplication>

#include "editor/kvmainobject.h"
#include "editor/model/kvhtmlpage.h"
#include "editor/model/kvplayerfolder.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/FileNameText.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"

std::optional<kvgenerationanswer> kvgenerationanswer::read(std::string_view answer) {
    kvgenerationanswer a;
    a.lines = kvutil::tokenize(answer, "\r\n");
    if (a.lines.size() < 2) return std::nullopt;
    a.ok = a.lines[0] == "0";
    a.message = a.lines[1];
    for (std::size_t i = 3; i < a.lines.size(); ++i)
        if (flash::latin1LowerCase(a.lines[i].substr(0, 3)) == "log")
            a.log += a.lines[i].substr(std::min<std::size_t>(4, a.lines[i].size())) + "\r\n";
    return a;
}

namespace {

// A movie made without some of its media still plays, and one whose page lacks the player is
// still a good file to publish, so the answer stays a success; but the status line is all most
// users read, so it says what is missing.
// The message is one row of the status line: the player's problem is told by its reason alone,
// the log has the file it concerns.
std::string successMessage(const std::vector<std::string>& missing, const std::string& playerproblem) {
    if (!playerproblem.empty()) {
        const std::size_t colon = playerproblem.rfind(": ");
        return "Applet was generated, but its page lacks the player: " +
               (colon == std::string::npos ? playerproblem : playerproblem.substr(colon + 2)) + "...";
    }
    if (missing.empty()) return "Applet was generated correctly...";
    std::string names;
    // The names are the file system's; the status line shows texts of the code page.
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + codepage::fromFileName(m);
    return "Applet was generated without " + names + " (could not be loaded)...";
}

}  // namespace

std::optional<std::string> kvlocalgenerationdriver::postCtrlDB(const kvgenerationcontext& context, const std::string&,
                                                               const kvrequestpairs& pairs) {
    const std::string data = pairs.empty() ? std::string() : pairs.front().second;
    kvmainobject* daddy = context.daddy;
    if (daddy) daddy->showBriefMessage("Generating Effect...");
    // The work below holds the user-interface thread: let the message show before it starts.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool waiting = daddy != nullptr;
    const auto stopWaiting = [&] {
        if (waiting) daddy->hideBriefMessage();
        waiting = false;
    };

    kvgenerate generator;
    std::string log = "--Generator Log--\r\n";
    try {
        generator.initGenerator(context.systemfolder, context.templatefolder, context.workfolder, context.workfolder,
                                context.workfolder, data, log);
        stopWaiting();
        const std::string name = generator.generateFile();
        const std::string pagepath = context.workfolder + kvhtmlpage::pageName(name);
        // Without its page the movie cannot be previewed or published: a failure (a full disk,
        // most often), told with the system's reason.
        if (!kvutil::saveFile(pagepath, kvhtmlpage::page(generator.applettype, name, context.workfolder, generator)))
            throw std::runtime_error("The page could not be written to " + pagepath + " (" + kvutil::lastFileError() +
                                     ")");
        // The page plays its movie with the player beside it.
        std::string playerproblem;
        if (!kvplayerfolder::provide(context.systemfolder + "player/", context.workfolder, &playerproblem) &&
            !playerproblem.empty())
            generator.log += "log : The player could not be copied : " + playerproblem + "\r\n";
        std::string answer = "0\r\n" + successMessage(generator.missingmedia, playerproblem) + "\r\n" +
                             std::to_string(kvutil::getChecksum(name)) + "\r\n" + generator.log;
        if (daddy) {
            daddy->runAppletBrowser(pagepath);
            daddy->createScreenSaver(name);
        }
        return answer;
    } catch (const std::exception& e) {
        stopWaiting();
        std::cout << "Exception : " << e.what() << std::endl;
        if (!generator.log.empty()) log = generator.log;
        return "-1\r\nError when generating...\r\n0" + log + "log : Exception : " + e.what();
    }
}
