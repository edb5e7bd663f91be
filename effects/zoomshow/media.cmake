# The sample pictures: real photographs of Debian's mate-backgrounds (see NOTES.md), scaled at
# build time to a tenth more than the movie's size, so that they stay sharp while they zoom.
effect_photo(zoomshow1.jpg Dune 528 352)
effect_photo(zoomshow2.jpg GreenMeadow 528 352)
effect_photo(zoomshow3.jpg Storm 528 352)
effect_photo(zoomshow4.jpg Garden 528 352)
