#pragma once

namespace flash {

// In-memory font (outlines, codes, layout). Minimal form: only its identity is used so far.
class Font {
public:
    virtual ~Font() = default;
};

}  // namespace flash
