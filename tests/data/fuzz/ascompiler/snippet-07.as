
trace(typeof 1); trace(typeof "s"); trace(typeof true); trace(typeof {}); trace(typeof []);
trace(typeof function () {}); trace(typeof undefined); trace(typeof nothingHere);
var o = {a: 1, b: 2}; trace(delete o.a); trace(o.a); trace(o.b); trace(void 0);
