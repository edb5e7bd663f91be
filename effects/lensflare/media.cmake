# The sample picture: a real photograph (Debian's mate-backgrounds, GPL-2+), scaled at build time.
effect_photo(lensflare1.jpg Storm 480 320)
