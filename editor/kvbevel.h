#pragma once

class QPainter;
class QPalette;

// The two-pixel 3-D frame that the editor's drawn controls share: light lines top and
// left, dark lines bottom and right, swapped while a button is held down. The line ends
// are uneven on purpose (the bottom lines start two pixels in) so the corners match the
// look users know from the original controls.
void kvdrawShadow(QPainter& g, const QPalette& palette, int x, int y, int w, int h, bool pressed);
