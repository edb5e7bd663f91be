
count++; trace("f1 " + count);
if (count > 1) { stop(); } else { nextFrame(); }
trace("f2"); prevFrame();
trace("never");
