# The sample key sound: a soft, short click of filtered noise, synthesised at build time.
effect_sound(typewriterkey.mp3 synth 0.045 brownnoise highpass 700 lowpass 4000 fade q 0.001 0.045 0.04 gain -n -14)
