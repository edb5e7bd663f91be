
for (var i = 0; i < 10; i++) { if (i % 2) continue; if (i > 6) break; trace(i); }
for (var a = 0; a < 3; a++)
    for (var b = 0; b < 3; b++) { if (b == a) continue; if (b > a) break; trace(a + "" + b); }
var n = 0;
for (;;) { if (n++ > 3) break; }
trace(n);
var k = 0;
do { k++; if (k < 5) continue; break; } while (true);
trace(k);
