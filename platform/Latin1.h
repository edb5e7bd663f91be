#pragma once
// The program keeps its texts as std::string, one ISO-8859-1 character per byte; Qt's
// widgets take QString. These convert at that boundary.

#include <string>
#include <string_view>

#include <QString>

inline QString qtext(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Characters beyond ISO-8859-1 become "?".
inline std::string latin1(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
