#pragma once
// The windows place their controls at fixed pixel positions measured for the toolkit's logical
// fonts ("Dialog", "TimesRoman", ...), which stand for faces with Arial's, Times New Roman's and
// Courier New's metrics. The Liberation faces have exactly those metrics, so they stand in here;
// a wider face (DejaVu, the usual default) would cut the ends off the labels.

#include <QApplication>
#include <QFont>
#include <QString>

// The free face with the metrics of a logical font name; unknown names are sans-serif.
inline QString kvfontfamily(const QString& logicalName) {
    const QString name = logicalName.toLower();
    if (name == "timesroman" || name == "serif") return QStringLiteral("Liberation Serif");
    if (name == "courier" || name == "monospaced" || name == "dialoginput") return QStringLiteral("Liberation Mono");
    return QStringLiteral("Liberation Sans");
}

inline QFont kvfont(const QString& logicalName, int points, bool bold) {
    const QString family = kvfontfamily(logicalName);
    QFont font(family, points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(family == "Liberation Serif"  ? QFont::Serif
                      : family == "Liberation Mono" ? QFont::Monospace
                                                    : QFont::SansSerif);
    return font;
}

// The font of every control that sets none of its own: "Dialog" at the size the dialogs' layouts
// were measured with (10 pixels: the captions fill their labels to the pixel). Installed for
// the whole program by kvinstallfonts.
inline QFont kvdefaultfont() {
    QFont font = kvfont("Dialog", 8, false);
    font.setPixelSize(10);
    return font;
}

// Makes the logical names usable as family names anywhere and sets the default font.
inline void kvinstallfonts() {
    for (const char* name : {"Dialog", "SansSerif", "TimesRoman", "Serif", "Courier", "Monospaced", "DialogInput"})
        QFont::insertSubstitution(name, kvfontfamily(name));
    QApplication::setFont(kvdefaultfont());
}
