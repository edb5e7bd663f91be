
var i = 5; trace(i++); trace(i); trace(++i); trace(i--); trace(--i);
var o = {n: 1}; trace(o.n++); trace(++o.n); trace(o["n"]--); trace(o.n);
var a = [1, 2]; a[1]--; trace(a);
var k = 0; a[k++] += 10; trace(a + " " + k);
for (var j = 3; j > 0; --j) trace("j" + j);
