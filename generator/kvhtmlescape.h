#pragma once

#include <string>
#include <string_view>

// Effect data and user text go into pages that a browser or mail reader opens: escaped here, the
// same way for every page, a value can neither end its attribute nor open an element. Ordinary
// values (sizes, colours, quality words, file names) come through unchanged.
namespace kvhtmlescape {

// For text and for attribute values written between double quotes.
std::string escaped(std::string_view text);

}  // namespace kvhtmlescape
