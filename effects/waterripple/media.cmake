# The sample picture: a real photograph (Debian's mate-backgrounds, GPL-2+), scaled at build time.
effect_photo(waterripple1.jpg Dune 420 240)
