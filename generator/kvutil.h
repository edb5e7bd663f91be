#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file, number and text helpers that the generator, the editor and the shell share.
//
// Texts are std::string with one ISO-8859-1 character per byte; files are read and written byte
// for byte, so a file's bytes and the text's characters correspond one to one. "No text" (a file
// that cannot be read, a missing value) is std::nullopt.
class kvutil {
public:
    kvutil() = delete;

    // --- Files -----------------------------------------------------------------------------

    // The whole file as text. Prints "loaded file : <absolute path>" on success and
    // "Error loading file!<absolute path>" on failure (missing, unreadable, a folder or any
    // other non-regular file) to standard output.
    static std::optional<std::string> readFileLocal(const std::string& path);

    // Writes the text as the whole file. The bytes go to a temporary file beside the target,
    // which then replaces the target in one rename, so a failed write leaves the old file as it
    // was; the temporary file has the target's permissions before its first byte. A symbolic
    // link is refused, not replaced; a file with several names (hard links) is replaced under
    // the name given, and its other names keep the old content. True only when everything was
    // written; silent on failure.
    static bool saveFile(const std::string& path, std::string_view text);
    // The same for a file made a piece at a time: `fill` hands each piece, in order, to the
    // writer it is given, and stops when the writer answers false.
    using PieceWriter = std::function<bool(std::string_view)>;
    static bool saveFile(const std::string& path, const std::function<bool(const PieceWriter&)>& fill);

    // Writes the target as saveFile does, with the source's bytes read a bounded piece at a time
    // (a file of any size costs one buffer, not its size). As the target is replaced, never
    // written in place, copying a file onto itself leaves it unchanged. A source that cannot
    // be read, or is no regular file, leaves the target as it was; so does a read or a write
    // failing half way, which leaves no part of the copy behind.
    static bool copyFile(const std::string& source, const std::string& target);
    // Copies as copyFile does to `name` below `folder`, whose "/" or "\" separated segments
    // before the last are subfolders, each made when missing. No segment is passed through, nor
    // replaced, when it is a symbolic link, and none may be "." or "..": whatever links stand in
    // the folder, the copy lands in it or in a real subfolder of it.
    static bool copyFileBelow(const std::string& source, const std::string& folder, std::string_view name);
    // Why this thread's last failed readFileLocal, saveFile, copyFile or copyFileBelow failed, in
    // the system's words ("No such file or directory", "Permission denied", "No space left on
    // device").
    static std::string lastFileError();
    // True for the name of the temporary file that saveFile and the copies write beside their
    // target until it is whole: what a save killed half way leaves behind.
    static bool isSaveTemporary(std::string_view name);

    // Both separators, "/" and "\", name folders in the paths that effect data and settings
    // carry; on this platform "\" becomes "/".
    static std::string localPath(std::string_view path);

    // A plain file name that stays in the folder it is joined to: no "/", "\" or ":", not "."
    // or ".." (nor any other name of dots only), no control character. The empty text passes;
    // it names the folder itself. Names from effect data (applet names, output and media file
    // names) must pass this before they become paths.
    static bool isBareFileName(std::string_view name);

    // --- Numbers ---------------------------------------------------------------------------

    // h = (h + c*c + c) & 0x7FFFFFFF over the character codes 0..255; the empty text gives 0.
    static std::int32_t getChecksum(std::string_view text);

    // The whole text must be an optional "-" and one or more digits of the radix (2..36, letters
    // in either case) within range; no text, blanks, "+", "0x", a point or an overflow give 0.
    static std::int32_t getInteger(const std::optional<std::string>& text, int radix = 10);
    static std::int64_t getLong(const std::optional<std::string>& text);

    // --- Texts -----------------------------------------------------------------------------

    // Splits at any of the delimiter characters. A run of delimiters counts as one, leading and
    // trailing delimiters yield nothing, and the pieces are not trimmed: "2;;Arial;" at ";"
    // gives "2" and "Arial".
    static std::vector<std::string> tokenize(std::string_view text, std::string_view delimiters);

    // The C0 and C1 control characters and DEL.
    static bool isControlChar(unsigned char c);
};
