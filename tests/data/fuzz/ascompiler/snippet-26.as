
function adder(n) { return function (x) { return x + n; }; }
var add2 = adder(2); trace(add2(5)); n = 100; trace(adder(10)(1));
