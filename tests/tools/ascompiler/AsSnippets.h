/*
 * Supplies the shared test data as plain values: snippets() builds the whole list anew on each
 * call, includeFiles() gives the path and text of each file the include snippet reads, and
 * manyStrings() generates the source of one snippet. A snippet's source runs in frame 1, and its
 * frames list fills frames 2, 3 and so on. Those frames run only when the timeline reaches them,
 * by a goto, nextFrame, prevFrame, call or by playing on. Expected text lists the traced lines in
 * the order they are traced.
 */
#pragma once

// ActionScript snippets with what they must trace, shared by the compiler's tests and benchmark.
// A snippet without expected text is also JavaScript: node runs it and its output is expected.
// The others use what only a player has (movie clips, timeline actions) or where the player of
// version 5 movies differs from JavaScript: numbers print with 15 digits, undefined is "" in
// string context and 0 in number context, typeof null is "null", switch compares with ==.
//
// Every snippet plays in a movie that has a clip "mc" (an empty sprite, also exported as "clip"),
// frames labelled "f1", "f2"... and the files of includeFiles() next to the main file.

#include <string>
#include <utility>
#include <vector>

namespace as_snippets {

// Built by aggregate initialization in member order, so a snippet that gives frames must also give
// expected before them; every such snippet in snippets() does.
struct Snippet {
    const char* name;
    // Raw-string sources begin with a line break, so their first script line is the second line of
    // the source. In "strings as booleans", "a" reads as no number other than 0, so "a" && "b"
    // yields "a"; "0" reads as 0, so the if takes its else branch and traces "zero".
    std::string source;                 // the script of frame 1
    // In "number printing", 1 / 3 prints with 15 significant digits as 0.333333333333333, and
    // 123456789012345680 prints as 1.23456789012346e+17.
    const char* expected = nullptr;     // lines joined by "\n"; null: node's output
    // frames[0] is the frame labelled "f2": in "goto with labels and expressions",
    // gotoAndStop("f3") reaches frames[1].
    std::vector<std::string> frames{};  // the scripts of frames 2, 3...
};

// Files for "#include": relative to the main file, and in the include folder "inc".
inline std::vector<std::pair<std::string, std::string>> includeFiles() {
    // The include snippet shows the search order. "lib/twice.as" is found next to the main file,
    // and "shared.as" only in the folder "inc". The #include of "more.as" in shared.as is found in
    // inc, which is the including file's own folder. So the snippet traces "42" then "shared and
    // more".
    return {{"lib/twice.as", "function twice(x) { return 2 * x; }\n"},
            {"inc/shared.as", "#include \"more.as\"\nvar shared = \"shared \" + more;\n"},
            {"inc/more.as", "var more = \"and more\";\n"}};
}

// More than 256 different strings: pool indexes of two bytes, and a template variable after them.
inline std::string manyStrings() {
    // The pool takes strings in the order the generator first meets them. "t" gets index 0 and ""
    // index 1, so "s0" to "s299" take indexes 2 to 301, and from "s254" on an index no longer fits
    // in one byte.
    std::string s = "var t = \"\";\n";
    // t grows to 10 × 2 + 90 × 3 + 200 × 4 = 1090 characters, the length the first trace gives.
    for (int i = 0; i < 300; ++i) s += "t += \"s" + std::to_string(i) + "\";\n";
    // "s299" is pooled already, so "length" and "{late}" are the only new strings here, at indexes
    // 302 and 303, after all the two-byte indexes.
    s += "trace(t.length);\ntrace(\"{late}\" + \"s299\");\n";
    return s;
}

// Entries up to "many strings" carry no expected text, so node's output is what they must trace;
// from "include" on, each gives the lines the player traces. In "play, stop, next and previous
// frames", count starts undefined, which counts as 0, so frame 1 traces "f1 1" and goes to frame
// 2. Frame 2 traces "f2" and goes back, count becomes 2, frame 1 traces "f1 2" and stops, and
// frame 3 never runs.
inline std::vector<Snippet> snippets() {
    // In "no closures", add2(5) finds no n among its locals or on the timeline, so undefined
    // counts as 0 and it traces 5; after n = 100 sets the timeline variable, adder(10)(1) traces
    // 101. In "gotoAndPlay and call", call("f3") runs frame 3's actions at once ("in f3"), then
    // "after call" is traced, and gotoAndPlay(2) traces "f2" and plays on into frame 3, which
    // traces "in f3" again and stops.
    return {
        {"arithmetic", R"(
trace(1 + 2 * 3 - 4 / 2); trace((1 + 2) * 3); trace(7 % 3); trace(-7 % 3); trace(2 - -3);
trace(10 / 4); trace(-(2 + 3)); trace(+"5" + 1); trace(2 * 3 % 4);)"},
        {"strings and comparison", R"(
trace("a" + 1 + 2); trace(1 + 2 + "a"); trace("10" < "9"); trace(10 < 9); trace(3 > 2);
trace(2 >= 2); trace(2 <= 1); trace(1 == "1"); trace(1 != 2); trace(null == undefined);
trace("b" > "a"); trace(5 >= 6);)"},
        {"bitwise", R"(
trace(5 & 3); trace(5 | 3); trace(5 ^ 3); trace(~5); trace(1 << 4); trace(-16 >> 2);
trace(-16 >>> 28); trace(6 & 3 | 8 ^ 1);)"},
        {"logical operators short-circuit", R"(
var n = 0;
function hit() { n++; return true; }
trace(false && hit()); trace(true || hit()); trace(n); trace(0 || "x"); trace(1 && "b");
trace(!0); trace(!1); trace(null || 5); trace(hit() && hit()); trace(n);)"},
        {"conditional operator", R"(
var a = 5;
trace(a > 3 ? "big" : "small"); trace(a < 3 ? "x" : a < 6 ? "y" : "z");
var b = a ? a * 2 : -1; trace(b);)"},
        {"compound assignment", R"(
var x = 10; x += 5; x -= 3; x *= 2; x /= 4; x %= 4; trace(x);
var s = "a"; s += "b"; trace(s);
var b = 6; b &= 3; b |= 8; b ^= 1; b <<= 2; b >>= 1; b >>>= 1; trace(b);
var c = (x = 7) + 1; trace(c + "," + x);
var d, e; d = e = 4; trace(d + e);
var o = {v: 1, w: [1, 2]}; o.v += 2; o["v"] *= 3; o.w[1] -= 5; trace(o.v + " " + o.w);
trace(o.v += 1); trace(o.w[0] = 8); trace(o.w);)"},
        {"increment and decrement", R"(
var i = 5; trace(i++); trace(i); trace(++i); trace(i--); trace(--i);
var o = {n: 1}; trace(o.n++); trace(++o.n); trace(o["n"]--); trace(o.n);
var a = [1, 2]; a[1]--; trace(a);
var k = 0; a[k++] += 10; trace(a + " " + k);
for (var j = 3; j > 0; --j) trace("j" + j);)"},
        {"typeof, delete, void", R"(
trace(typeof 1); trace(typeof "s"); trace(typeof true); trace(typeof {}); trace(typeof []);
trace(typeof function () {}); trace(typeof undefined); trace(typeof nothingHere);
var o = {a: 1, b: 2}; trace(delete o.a); trace(o.a); trace(o.b); trace(void 0);)"},
        {"functions", R"(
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
change(); trace(v);)"},
        {"if and else", R"(
for (var i = 0; i < 4; i++) {
    if (i == 0) trace("zero");
    else if (i == 1) trace("one");
    else { trace("many " + i); }
}
if (!false) trace("not false");
if (0) trace("never"); else if ("") trace("never"); else trace("neither");)"},
        {"while and do-while", R"(
var i = 0;
while (i < 3) { trace(i); i++; }
do { trace("do " + i); i--; } while (i > 1);
var j = 10;
do trace(j); while (false);
while (true) { if (++j > 12) break; }
trace(j);)"},
        {"for, break, continue", R"(
for (var i = 0; i < 10; i++) { if (i % 2) continue; if (i > 6) break; trace(i); }
for (var a = 0; a < 3; a++)
    for (var b = 0; b < 3; b++) { if (b == a) continue; if (b > a) break; trace(a + "" + b); }
var n = 0;
for (;;) { if (n++ > 3) break; }
trace(n);
var k = 0;
do { k++; if (k < 5) continue; break; } while (true);
trace(k);)"},
        {"for-in", R"(
var o = {x: 1, y: 2, z: 3};
var keys = [];
for (var k in o) keys.push(k + "=" + o[k]);
keys.sort(); trace(keys.join(","));
var sum = 0; var arr = [4, 5];
for (var i in arr) sum += arr[i];
trace(sum);
var key;
var obj = {only: 1};
for (key in obj) trace(key);
function source() { return {p: 7}; }
for (var q in source()) trace(q + " from a call");)"},
        {"for-in left early", R"(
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
trace(w);)"},
        {"switch", R"(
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
switch (x * 2) { case x + 4: trace("computed case"); break; case 8: trace("eight"); })"},
        {"with", R"(
var o = {a: 1, b: 2};
with (o) { trace(a + b); a = 10; }
trace(o.a);
function inWith(obj) { with (obj) { return a * 2; } }
trace(inWith(o));)"},
        {"object and array literals, members, methods", R"(
var o = {name: "box", size: {w: 2, h: 3}, "quoted key": 1, list: [1, [2, 3]], 5: "five"};
trace(o.size.w * o["size"].h); trace(o["quoted key"]); trace(o.list[1][0]); trace(o.list.length);
trace(o[5]);
var a = []; a.push(1, 2, 3); trace(a.join("-")); trace([1, 2, 3].reverse()); trace([].length);
o.greet = function (who) { return "hi " + who + " from " + this.name; };
trace(o.greet("you"));
var m = "greet"; trace(o[m]("there"));
var holes = [1, , 3]; trace(holes.length);
var nested = {a: {b: {c: "deep"}}}; trace(nested.a.b.c);)"},
        {"new and prototypes", R"(
function Point(x, y) { this.x = x; this.y = y; }
Point.prototype.sum = function () { return this.x + this.y; };
var p = new Point(2, 3); trace(p.sum());
var q = new Point; trace(q.sum == p.sum);
trace(new Array(3).length);
var d = new Object(); d.v = 1; trace(d.v);
var ns = {Kind: Point}; var r = new ns.Kind(5, 6); trace(r.sum());
trace(new Point(1, 1).sum());)"},
        {"comma", R"(
var a = (1, 2); trace(a);
for (var i = 0, j = 10; i < j; i += 4, j -= 4) trace(i + ":" + j);)"},
        {"player objects: String, Array, Math, Date", R"(
var s = "Hello World";
trace(s.length); trace(s.toUpperCase()); trace(s.charAt(4)); trace(s.indexOf("o"));
trace(s.substr(6, 3)); trace(s.split(" ").length); trace(String.fromCharCode(65, 66));
trace(Math.floor(3.7)); trace(Math.max(2, 9)); trace(Math.abs(-4)); trace(Math.round(2.5));
trace(Math.sqrt(16)); trace(Math.pow(2, 10));
var d = new Date(2000, 0, 15); trace(d.getFullYear()); trace(d.getMonth()); trace(d.getDate());
var list = [3, 1, 2]; list.sort(); trace(list); trace(list.slice(1).concat([9]));)"},
        {"conversions", R"(
trace(String(12) + 3); trace(Number("4") + 3); trace(parseInt("42px") + 1);
trace(isNaN(Number("x"))); trace(String(true)); trace(Number(false));)"},
        {"literals", R"(
trace(0x1F); trace(1e3); trace(.5); trace(1.5); trace(1 / 0); trace(-1 / 0); trace(0 / 0);
trace(2147483648); trace(-2147483649); trace(-0 + 1); trace(3000000000 | 0); trace(1e400); trace(1e-400);
trace({1.5: "x"}[1.5]); trace(1.25e2);
trace('single "quoted"'); trace("tab\there"); trace("\x41\u0042"); trace("back\\slash");
trace("{name}"); trace("a{b}c" + "{"); trace("}{");)"},
        {"semicolons and comments",
         "var a = 1\nvar b = 2 // comment\n/* block\n comment */ trace(a + b)\n"
         "var c = a\n++b\ntrace(c + \" \" + b)\nfunction f() { return 3 }\ntrace(f())"},
        {"many strings", manyStrings()},
        {"include", "#include \"lib/twice.as\"\n#include \"shared.as\"\ntrace(twice(21)); trace(shared);",
         "42\nshared and more"},

        // Where the player of version 5 movies is not JavaScript.
        {"number printing", "trace(0.1 + 0.2); trace(1 / 3); trace(Math.PI); trace(1e21); trace(123456789012345680);",
         "0.3\n0.333333333333333\n3.14159265358979\n1e+21\n1.23456789012346e+17"},
        {"undefined in version 5", R"(trace("[" + undefined + "]"); var u; trace("u=" + u); trace(undefined);
u++; trace(u); trace(typeof null); trace(noSuchVariable + 1);)",
         "[]\nu=\nundefined\n1\nnull\n1"},
        // A string is true when it reads as a number other than 0.
        {"strings as booleans",
         R"(trace("a" && "b"); trace(!"s"); trace(!"1"); if ("0") trace("no"); else trace("zero");)",
         "a\ntrue\nfalse\nzero"},
        // Functions see their own locals and the timeline, not the locals of the function that made them.
        {"no closures", R"(
function adder(n) { return function (x) { return x + n; }; }
var add2 = adder(2); trace(add2(5)); n = 100; trace(adder(10)(1));)",
         "5\n101"},
        {"switch compares with ==", R"(switch ("1") { case 1: trace("loose"); break; default: trace("strict"); })",
         "loose"},

        // Movie clips and the timeline.
        {"this, _root, _parent, _level0", R"(
trace(this == _root); trace(_root.mc._name); trace(mc._parent == _root); trace(_level0 == _root);
trace(mc._target); trace(targetPath(mc)); trace(typeof mc); trace(typeof _root);)",
         "true\nmc\ntrue\ntrue\n/mc\n_level0.mc\nmovieclip\nmovieclip"},
        {"slash paths and eval", R"(
mc.v = 7; trace(/mc:v);
/mc:v = 8; trace(mc.v);
trace(eval("/mc:v")); trace(eval("mc.v"));
var name = "mc"; trace(eval(name)._name);
eval("w" + 1) = 5; trace(w1);
eval("w1") += 2; trace(w1); trace(eval("w1")++); trace(w1);
set("w" + 2, "by set"); trace(w2);
trace(/:name);
tellTarget("mc") { trace(../:name); }
trace(/mc/../:name);)",
         "7\n8\n8\n8\nmc\n5\n7\n7\n8\nby set\nmc\nmc\nmc"},
        {"properties", R"(
setProperty("mc", _x, 40); trace(getProperty("mc", _x)); trace(mc._x);
setProperty(mc, _alpha, 50); trace(getProperty(mc, _alpha));
trace(getProperty("/mc", _name)); mc._y = 12; trace(getProperty(mc, _y));
trace(_root._currentframe);)",
         "40\n40\n50\nmc\n12\n1"},
        {"duplicate, attach, remove", R"(
duplicateMovieClip("mc", "copy", 5); trace(copy._name); trace(typeof copy);
removeMovieClip("copy"); trace(typeof copy);
mc.duplicateMovieClip("c2", 6); trace(c2._name); c2.removeMovieClip(); trace(typeof c2);
_root.attachMovie("clip", "att", 10); trace(att._name); trace(typeof att); att.removeMovieClip(); trace(typeof att);)",
         "copy\nmovieclip\nundefined\nc2\nundefined\natt\nmovieclip\nundefined"},
        {"tellTarget and with on clips", R"(
tellTarget("mc") { inside = "set in mc"; }
trace(mc.inside);
var t = "/mc";
tellTarget(t) { trace(_name); }
with (mc) { trace(_name); }
trace(_name == "");)",
         "set in mc\nmc\nmc\ntrue"},
        {"global functions with actions of their own", R"(
var t = getTimer(); trace(typeof t); trace(t >= 0);
var r = random(5); trace(r >= 0 && r < 5 && r == int(r));
trace(int(3.7)); trace(int(-3.7)); trace(chr(65)); trace(ord("a"));
trace(substring("hello", 2, 3)); trace(length("hello"));
trace(mbchr(66)); trace(mbord("b")); trace(mbsubstring("hello", 1, 2)); trace(mblength("abc"));
toggleHighQuality(); toggleHighQuality(); stopAllSounds();
startDrag("mc", true); stopDrag(); startDrag(mc, false, 0, 0, 10, 10); stopDrag();
trace(typeof getVersion());)",
         "number\ntrue\ntrue\n3\n-3\nA\n97\nell\n5\nB\n98\nhe\n3\nstring"},
        {"ifFrameLoaded", R"(
ifFrameLoaded(1) { trace("one loaded"); }
var f = 1;
ifFrameLoaded(f) { if (f) { trace("by number"); } else { trace("never"); } }
ifFrameLoaded("f1") trace("by label");
trace("after");)",
         "one loaded\nby number\nby label\nafter"},
        {"player objects: Color, Sound, Key, Mouse", R"(
var c = new Color(mc); c.setRGB(0xFF0000); trace(c.getRGB().toString(16));
var s = new Sound(); trace(typeof s.setVolume);
trace(Key.SPACE); trace(typeof Key.isDown("a")); Mouse.hide(); Mouse.show();
trace(Math.min(mc._x, 3));)",
         "ff0000\nfunction\n32\nboolean\n0"},
        {"getURL", R"(
getURL("http://127.0.0.1:1/{page}.html", "_blank");
var where = "http://127.0.0.1:1/computed";
getURL(where, "_blank");
trace("asked");)",
         "asked\nopen http://127.0.0.1:1/%7Bpage%7D.html _blank\nopen http://127.0.0.1:1/computed _blank"},
        {"goto with numbers",
         "trace(\"one\"); gotoAndStop(3);",
         "one\nthree",
         {"trace(\"two\");", "trace(\"three\");"}},
        {"goto with labels and expressions",
         "var to = 1 + 1; gotoAndStop(to);",
         "two\nthree",
         {"trace(\"two\"); gotoAndStop(\"f3\");", "trace(\"three\"); stop();"}},
        {"play, stop, next and previous frames",
         R"(
count++; trace("f1 " + count);
if (count > 1) { stop(); } else { nextFrame(); })",
         "f1 1\nf2\nf1 2",
         {"trace(\"f2\"); prevFrame();", "trace(\"never\");"}},
        // A function keeps the strings of the block that defined it when another block calls it.
        {"functions across action blocks",
         "function f() { return \"from f\"; }\nobj = {m: function () { return \"from m\"; }};",
         "other\nfrom f\nfrom m",
         {"trace(\"other\"); trace(f()); trace(obj.m()); stop();"}},
        {"gotoAndPlay and call",
         "call(\"f3\"); trace(\"after call\"); gotoAndPlay(2);",
         "in f3\nafter call\nf2\nin f3",
         {"trace(\"f2\");", "trace(\"in f3\"); stop();"}},
    };
}

}  // namespace as_snippets
