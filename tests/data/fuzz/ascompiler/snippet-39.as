call("f3"); trace("after call"); gotoAndPlay(2);
trace("f2");
trace("in f3"); stop();
