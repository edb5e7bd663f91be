#pragma once
// What a typed text may hold to reach the effect data unchanged.

#include <QString>

#include "qtconvert/Latin1.h"

namespace kvtypedtext {

// The first character of a typed text that the effect data cannot carry: one the movies' code
// page lacks, or a straight double quote, which reading effect data back drops (stored projects
// rely on that, so the format keeps it); empty when there is none.
inline QString firstRefused(const QString& text) {
    const QString missing = codepage::firstMissing(text);
    const qsizetype quote = text.indexOf(QLatin1Char('"'));
    if (quote >= 0 && (missing.isEmpty() || quote < text.indexOf(missing))) return QStringLiteral("\"");
    return missing;
}

}  // namespace kvtypedtext
