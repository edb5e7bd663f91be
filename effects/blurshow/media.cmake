# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled to
# the movie's size at build time.
effect_photo(blurshow1.jpg RainDrops 480 320)
effect_photo(blurshow2.jpg FreshFlower 480 320)
effect_photo(blurshow3.jpg TwoWings 480 320)
effect_photo(blurshow4.jpg Wood 480 320)
