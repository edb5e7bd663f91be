#pragma once
// The program body: what the command line and the program's own file name make of this run.

#include <string>
#include <vector>

namespace saverstub {

struct Package;
class SaverSystem;

enum class SaverMode { Uninstall, Install, Saver, Config, Preview, Nothing };

// `args` without the program itself. The uninstaller's and installer's words are exact and
// case-sensitive; a program file ending ".exe" in any case installs whatever the arguments;
// the others look at the first two characters (or, for "/A", the whole argument) upper-cased.
SaverMode chooseMode(const std::vector<std::string>& args, const std::string& programPath);

// Runs the chosen mode on the running application and returns the exit code.
int runSaverProgram(const std::vector<std::string>& args, const std::string& programPath, const Package& package,
                    SaverSystem& system);

// The uninstaller: asks, removes the uninstall entry and leaves the script that deletes the
// program, its shortcut and itself once this program has ended. False when the user cancelled.
bool uninstall(const std::string& programPath, const Package& package, SaverSystem& system);

// The settings' preview inside the window `handleText` names (decimal); returns when that
// window is hidden, or at once when the text is no number or the window cannot be reached.
void runPreview(const std::string& handleText, const Package& package, SaverSystem& system);

}  // namespace saverstub
