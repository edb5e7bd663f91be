
trace(5 & 3); trace(5 | 3); trace(5 ^ 3); trace(~5); trace(1 << 4); trace(-16 >> 2);
trace(-16 >>> 28); trace(6 & 3 | 8 ^ 1);
