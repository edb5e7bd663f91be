
trace(0x1F); trace(1e3); trace(.5); trace(1.5); trace(1 / 0); trace(-1 / 0); trace(0 / 0);
trace(2147483648); trace(-2147483649); trace(-0 + 1); trace(3000000000 | 0);
trace('single "quoted"'); trace("tab\there"); trace("\x41\u0042"); trace("back\\slash");
trace("{name}"); trace("a{b}c" + "{"); trace("}{");
