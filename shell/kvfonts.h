#pragma once
// The shell's fonts are named by the portable logical names "Dialog" (a sans-serif face) and
// "TimesRoman" (a serif face); DejaVu stands in for both so metrics are alike on every machine.

#include <QFont>
#include <QString>

inline QFont kvfont(const QString& logicalName, int points, bool bold) {
    const QString family = logicalName == "TimesRoman" ? "DejaVu Serif" : "DejaVu Sans";
    QFont font(family, points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(logicalName == "TimesRoman" ? QFont::Serif : QFont::SansSerif);
    return font;
}
