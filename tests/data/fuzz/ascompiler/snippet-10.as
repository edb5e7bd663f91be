
var i = 0;
while (i < 3) { trace(i); i++; }
do { trace("do " + i); i--; } while (i > 1);
var j = 10;
do trace(j); while (false);
while (true) { if (++j > 12) break; }
trace(j);
