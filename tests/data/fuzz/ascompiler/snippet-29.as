
mc.v = 7; trace(/mc:v);
/mc:v = 8; trace(mc.v);
trace(eval("/mc:v")); trace(eval("mc.v"));
var name = "mc"; trace(eval(name)._name);
eval("w" + 1) = 5; trace(w1);
eval("w1") += 2; trace(w1); trace(eval("w1")++); trace(w1);
set("w" + 2, "by set"); trace(w2);
trace(/:name);
