
var n = 0;
function hit() { n++; return true; }
trace(false && hit()); trace(true || hit()); trace(n); trace(0 || "x"); trace(1 && "b");
trace(!0); trace(!1); trace(null || 5); trace(hit() && hit()); trace(n);
