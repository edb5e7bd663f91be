
var o = {a: 1, b: 2};
with (o) { trace(a + b); a = 10; }
trace(o.a);
function inWith(obj) { with (obj) { return a * 2; } }
trace(inWith(o));
