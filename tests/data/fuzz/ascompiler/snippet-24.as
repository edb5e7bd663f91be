trace("[" + undefined + "]"); var u; trace("u=" + u); trace(undefined);
u++; trace(u); trace(typeof null); trace(noSuchVariable + 1);
