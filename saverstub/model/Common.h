#pragma once
// What a screen saver reads from its own file at start-up, and the clean-up at its end.

#include <array>
#include <cstdint>
#include <string>

#include "saverstub/model/PackageData.h"

namespace saverstub {

// The captions are empty when the file holds no package.
struct Package : PackageTexts {
    std::string SaverName;
    PictureKind pictureKind = PictureKind::None;
    std::string WatermarkPicture;  // the picture file's bytes
    std::string MovieFileName;     // set once the read reaches the movie, even when there is none
    std::string damage;            // see PackageContents::damage

    const std::string& caption(Caption c) const { return captions[static_cast<size_t>(c)]; }
};

// The program's name as its folder lists it, without the extension (from the last ".").
std::string saverNameOf(const std::string& programPath);
// The saver's name for the files named after it (its temporary movie, its uninstall script, its
// desktop launcher): the programs that open them take names in the file system's encoding
// (UTF-8), so bytes that are no UTF-8 (a name in 8-bit text) become "_".
std::string fileNameOf(const std::string& saverName);

// A folder that only this user can enter, for the temporary movie: `base` + "velumo-saverstub-"
// + the user's number, made with mode 0700; when that name holds anything else (a link, a folder
// of another user or open to others), a fresh folder of a random name. Ends in a separator; no
// text when no folder can be made.
std::string privateTempFolder(const std::string& base);

// Reads the package appended to the program file `programPath` and writes its movie to a new
// file in `tempFolder` (ending in a separator; see privateTempFolder): SaverName + ".tmp", or
// SaverName + "-" + a number + ".tmp" when that name is taken (bytes of the name that are no
// UTF-8 become "_", so the player can open the movie by name). A file that cannot be read, or
// holds nothing after its program image, gives empty values.
Package LoadPackage(const std::string& programPath, const std::string& tempFolder, bool wait = true);

// Deletes the temporary movie; a missing file is no fault.
void FreePackage(Package& package);

}  // namespace saverstub
