
var c = new Color(mc); c.setRGB(0xFF0000); trace(c.getRGB().toString(16));
var s = new Sound(); trace(typeof s.setVolume);
trace(Key.SPACE); trace(typeof Key.isDown("a")); Mouse.hide(); Mouse.show();
trace(Math.min(mc._x, 3));
