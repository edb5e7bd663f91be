
tellTarget("mc") { inside = "set in mc"; }
trace(mc.inside);
var t = "/mc";
tellTarget(t) { trace(_name); }
with (mc) { trace(_name); }
trace(_name == "");
