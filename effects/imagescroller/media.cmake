# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled at
# build time to the band's shape.
effect_photo(imagescroller1.jpg LadyBird 240 180)
effect_photo(imagescroller2.jpg YellowFlower 240 180)
effect_photo(imagescroller3.jpg TwoWings 240 180)
effect_photo(imagescroller4.jpg RainDrops 240 180)
effect_photo(imagescroller5.jpg Garden 240 180)
effect_photo(imagescroller6.jpg GreenMeadow 240 180)
