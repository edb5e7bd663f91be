#pragma once
// A small GIF89a writer (Qt reads GIF but cannot write it): one frame, a palette of the
// image's own colours, pixels with alpha below 128 transparent.

#include <QByteArray>
#include <QImage>

// Empty when the picture has more than 255 opaque colours.
QByteArray gifBytes(const QImage& image);
