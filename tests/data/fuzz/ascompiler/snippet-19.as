
var s = "Hello World";
trace(s.length); trace(s.toUpperCase()); trace(s.charAt(4)); trace(s.indexOf("o"));
trace(s.substr(6, 3)); trace(s.split(" ").length); trace(String.fromCharCode(65, 66));
trace(Math.floor(3.7)); trace(Math.max(2, 9)); trace(Math.abs(-4)); trace(Math.round(2.5));
trace(Math.sqrt(16)); trace(Math.pow(2, 10));
var d = new Date(2000, 0, 15); trace(d.getFullYear()); trace(d.getMonth()); trace(d.getDate());
var list = [3, 1, 2]; list.sort(); trace(list); trace(list.slice(1).concat([9]));
