# The sample tick sound (the user picks it; the default clock is silent), synthesised at build time.
effect_sound(clocktick.mp3 synth 0.03 sine 2800 synth 0.03 brownnoise mix fade h 0.0005 0.03 0.028 highpass 500 gain -n -10)
