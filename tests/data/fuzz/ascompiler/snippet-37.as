var to = 1 + 1; gotoAndStop(to);
trace("two"); gotoAndStop("f3");
trace("three"); stop();
