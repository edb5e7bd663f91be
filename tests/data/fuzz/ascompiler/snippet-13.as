
function firstBig(o) { for (var k in o) { if (o[k] > 1) return k; } return "none"; }
trace("<" + firstBig({a: 1, b: 2}) + ">"); trace(firstBig({}));
var c = 0;
for (var k in {p: 1, q: 2, r: 3}) { c++; break; }
trace(c);
var pairs = 0;
for (var p in {a: 1, b: 1}) { for (var q in {c: 1, d: 1, e: 1}) { pairs++; break; } }
trace(pairs);
function nested() { for (var x in {a: 1}) { for (var y in {b: 1, c: 1}) { return x + y.length; } } }
trace("[" + nested() + "]");
var seen = 0;
for (var s in {a: 1, b: 1, c: 1}) { if (s == "b") continue; seen++; }
trace(seen);
var w = 0;
while (w < 2) { for (var z in {a: 1, b: 1}) { w++; continue; } }
trace(w);
