var a = 1
var b = 2 // comment
/* block
 comment */ trace(a + b)
var c = a
++b
trace(c + " " + b)
function f() { return 3 }
trace(f())
