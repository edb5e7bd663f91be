
var t = getTimer(); trace(typeof t); trace(t >= 0);
var r = random(5); trace(r >= 0 && r < 5 && r == int(r));
trace(int(3.7)); trace(int(-3.7)); trace(chr(65)); trace(ord("a"));
trace(substring("hello", 2, 3)); trace(length("hello"));
trace(mbchr(66)); trace(mbord("b")); trace(mbsubstring("hello", 1, 2)); trace(mblength("abc"));
toggleHighQuality(); toggleHighQuality(); stopAllSounds();
startDrag("mc", true); stopDrag(); startDrag(mc, false, 0, 0, 10, 10); stopDrag();
trace(typeof getVersion());
