# The sample click sound: a short falling blip, synthesised at build time.
effect_sound(buttonclick.mp3 synth 0.06 sine 1500-900 fade q 0.001 0.06 0.055 gain -n -10)
