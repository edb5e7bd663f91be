trace("a" && "b"); trace(!"s"); trace(!"1"); if ("0") trace("no"); else trace("zero");
