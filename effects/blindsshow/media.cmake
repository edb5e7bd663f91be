# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled to
# the movie's size at build time.
effect_photo(blindsshow1.jpg FreshFlower 480 320)
effect_photo(blindsshow2.jpg Storm 480 320)
effect_photo(blindsshow3.jpg Aqua 480 320)
effect_photo(blindsshow4.jpg Garden 480 320)
