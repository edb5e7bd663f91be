#pragma once

#include <memory>

#include "flash/api/text/FontDef.h"
#include "flash/util/QEVector.h"

namespace flash {

// The fonts a written movie uses, one FontDef per distinct Font. Minimal form: the list that the
// dependency collector reads.
class FontsCollector {
public:
    const QEVector<std::shared_ptr<FontDef>>& getFonts() const { return fonts; }

protected:
    QEVector<std::shared_ptr<FontDef>> fonts;
};

}  // namespace flash
