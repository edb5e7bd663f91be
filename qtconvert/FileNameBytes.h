#pragma once
// File names are kept as the bytes the file system lists (UTF-8 here), apart from the code page
// of movie and effect texts: a name read with the Latin-1 text conversion would name another
// file. These convert a file name at the Qt boundary, in the file system's own encoding.

#include <string>
#include <string_view>

#include <QByteArray>
#include <QFile>
#include <QString>

inline QString qpath(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

inline std::string localpath(const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
