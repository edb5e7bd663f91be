#pragma once

#include <cstdint>
#include <vector>

#include "Ast.h"

namespace ascompiler {

// The action block of a parsed program: constant pool, records, End.
std::vector<uint8_t> generate(const std::vector<NodePtr>& program, const Pos& start);

}  // namespace ascompiler
