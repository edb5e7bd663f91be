/*
 * Reads a source, parses it and generates its action block, reporting any problem as a
 * CompileError that carries file, line and column. compileFile only loads the bytes and hands them
 * to compile, which prepares the include state before parsing.
 */
#include "AsCompiler.h"

#include <fstream>
#include <sstream>

#include "CodeGen.h"
#include "Parser.h"

namespace ascompiler {

CompileError::CompileError(std::string f, int l, int c, const std::string& message)
    : std::runtime_error(f + ":" + std::to_string(l) + ":" + std::to_string(c) + ": " + message),
      file(std::move(f)),
      line(l),
      column(c) {}

// A position with no file gives an empty file name in the message.
void fail(const Pos& pos, const std::string& message) {
    throw CompileError(pos.file ? *pos.file : std::string(), pos.line, pos.column, message);
}

std::vector<uint8_t> compile(std::string_view source, const std::string& fileName, const Options& options) {
    Sources sources(options);
    const std::string* name = sources.addName(fileName);
    std::error_code ec;
    auto path = std::filesystem::path(fileName);
    // The include stack starts with the main file: its canonical path where that resolves, and the
    // path as given where it fails.
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    sources.includeStack.push_back(ec ? path : canonical);
    Parser parser(source, name, path, sources, options.firstLine);
    auto program = parser.parseProgram();
    return generate(program, Pos{name, 1, 1});
}

std::vector<uint8_t> compileFile(const std::filesystem::path& file, const Options& options) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CompileError(file.string(), 1, 1, "cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    return compile(text.str(), file.string(), options);
}

}  // namespace ascompiler
