
function Point(x, y) { this.x = x; this.y = y; }
Point.prototype.sum = function () { return this.x + this.y; };
var p = new Point(2, 3); trace(p.sum());
var q = new Point; trace(q.sum == p.sum);
trace(new Array(3).length);
var d = new Object(); d.v = 1; trace(d.v);
var ns = {Kind: Point}; var r = new ns.Kind(5, 6); trace(r.sum());
trace(new Point(1, 1).sum());
