
var x = 10; x += 5; x -= 3; x *= 2; x /= 4; x %= 4; trace(x);
var s = "a"; s += "b"; trace(s);
var b = 6; b &= 3; b |= 8; b ^= 1; b <<= 2; b >>= 1; b >>>= 1; trace(b);
var c = (x = 7) + 1; trace(c + "," + x);
var d, e; d = e = 4; trace(d + e);
var o = {v: 1, w: [1, 2]}; o.v += 2; o["v"] *= 3; o.w[1] -= 5; trace(o.v + " " + o.w);
trace(o.v += 1); trace(o.w[0] = 8); trace(o.w);
