#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "flash/api/FlashFile.h"
#include "flash/util/FlashOutput.h"
#include "support/MovieBuilder.h"

// Reading and writing whole movies in tests: through the stream entry, as users' files are read.
namespace velumo_test {

inline std::shared_ptr<flash::FlashFile> readMovie(const Bytes& swf, const std::string& name = "t.swf") {
    return flash::FlashFile::parse(name, std::make_unique<std::istringstream>(std::string(swf.begin(), swf.end())));
}

inline Bytes writeMovie(flash::FlashFile& file) { return file.generate()->toBytes(); }

// Read, then written again.
inline Bytes rewriteMovie(const Bytes& swf, const std::string& name = "t.swf") {
    return writeMovie(*readMovie(swf, name));
}

}  // namespace velumo_test
