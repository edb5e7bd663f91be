
var a = 5;
trace(a > 3 ? "big" : "small"); trace(a < 3 ? "x" : a < 6 ? "y" : "z");
var b = a ? a * 2 : -1; trace(b);
