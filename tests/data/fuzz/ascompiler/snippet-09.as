
for (var i = 0; i < 4; i++) {
    if (i == 0) trace("zero");
    else if (i == 1) trace("one");
    else { trace("many " + i); }
}
if (!false) trace("not false");
if (0) trace("never"); else if ("") trace("never"); else trace("neither");
