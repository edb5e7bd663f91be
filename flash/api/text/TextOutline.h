#pragma once

#include <memory>

namespace flash {

class Shape;
class Text;

// A static text drawn as one shape: the text is laid out as it would be written, and every glyph
// becomes its outline, scaled to its run's height, moved to its pen position and filled with its
// run's colour. A player draws a text glyph by glyph but a shape in one go, so a long text that
// is drawn every frame costs a fraction as outlines, and it looks the same. The shape's bounds
// are the text's laid-out box, grown to hold every outline.
//
// With `trimWrappedBlanks`, blanks at the start of every line but the first are left out and the
// line moves left by their width, as a text field wraps: the layout moves a blank that does not
// fit to the next line, which would indent it.
//
// Outlines that cannot be read raise QEException "readPastEnd" or "valueOutOfRange"; a glyph
// without an outline (a space) draws nothing.
std::shared_ptr<Shape> outlineText(Text& text, bool trimWrappedBlanks = false);

}  // namespace flash
