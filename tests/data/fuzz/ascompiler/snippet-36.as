trace("one"); gotoAndStop(3);
trace("two");
trace("three");
