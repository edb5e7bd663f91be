
var a = (1, 2); trace(a);
for (var i = 0, j = 10; i < j; i += 4, j -= 4) trace(i + ":" + j);
