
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
for (var q in source()) trace(q + " from a call");
