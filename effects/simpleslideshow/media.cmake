# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled to
# the movie's size at build time.
effect_photo(simpleslideshow1.jpg LadyBird 480 320)
effect_photo(simpleslideshow2.jpg Dune 480 320)
effect_photo(simpleslideshow3.jpg YellowFlower 480 320)
effect_photo(simpleslideshow4.jpg GreenMeadow 480 320)
