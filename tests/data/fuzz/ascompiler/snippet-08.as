
trace(sq(4));
function sq(x) { return x * x; }
var cube = function (x) { return x * sq(x); };
trace(cube(3));
function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }
trace(fact(10));
function none() {}
trace(none());
function count() { return arguments.length; }
trace(count(1, 2, 3));
function early(x) { if (x) { return "early"; } trace("not early"); }
trace(early(true)); early(false);
var v = "global";
function local() { var v = "local"; return v; }
trace(local()); trace(v);
function change() { v = "changed"; }
change(); trace(v);
