# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled to
# the movie's size at build time.
effect_photo(tileshow1.jpg RainDrops 480 320)
effect_photo(tileshow2.jpg TwoWings 480 320)
effect_photo(tileshow3.jpg YellowFlower 480 320)
effect_photo(tileshow4.jpg Blinds 480 320)
