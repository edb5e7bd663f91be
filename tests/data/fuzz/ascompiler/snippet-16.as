
var o = {name: "box", size: {w: 2, h: 3}, "quoted key": 1, list: [1, [2, 3]], 5: "five"};
trace(o.size.w * o["size"].h); trace(o["quoted key"]); trace(o.list[1][0]); trace(o.list.length);
trace(o[5]);
var a = []; a.push(1, 2, 3); trace(a.join("-")); trace([1, 2, 3].reverse()); trace([].length);
o.greet = function (who) { return "hi " + who + " from " + this.name; };
trace(o.greet("you"));
var m = "greet"; trace(o[m]("there"));
var holes = [1, , 3]; trace(holes.length);
var nested = {a: {b: {c: "deep"}}}; trace(nested.a.b.c);
