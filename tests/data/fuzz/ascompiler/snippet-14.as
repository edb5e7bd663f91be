
function name(n) {
    switch (n) {
        case 1: return "one";
        case 2:
        case 3: return "two or three";
        default: return "other";
    }
}
trace(name(1)); trace(name(3)); trace(name(9));
var s = "";
switch ("b") { case "a": s += "a"; case "b": s += "b"; case "c": s += "c"; break; case "d": s += "d"; }
trace(s);
switch (5) { default: trace("default first"); case 1: trace("fell"); }
switch (2) { case 1: trace("no"); }
for (var i = 0; i < 3; i++) { switch (i) { case 1: continue; } trace("i" + i); }
var x = 4;
switch (x * 2) { case x + 4: trace("computed case"); break; case 8: trace("eight"); }
