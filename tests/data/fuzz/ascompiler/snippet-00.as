
trace(1 + 2 * 3 - 4 / 2); trace((1 + 2) * 3); trace(7 % 3); trace(-7 % 3); trace(2 - -3);
trace(10 / 4); trace(-(2 + 3)); trace(+"5" + 1); trace(2 * 3 % 4);
