# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled to
# the movie's size at build time.
effect_photo(rippleshow1.jpg Aqua 480 320)
effect_photo(rippleshow2.jpg Garden 480 320)
effect_photo(rippleshow3.jpg Storm 480 320)
effect_photo(rippleshow4.jpg YellowFlower 480 320)
