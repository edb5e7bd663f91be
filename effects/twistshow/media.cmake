# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled to
# the movie's size at build time.
effect_photo(twistshow1.jpg Dune 480 320)
effect_photo(twistshow2.jpg LadyBird 480 320)
effect_photo(twistshow3.jpg Wood 480 320)
effect_photo(twistshow4.jpg GreenMeadow 480 320)
