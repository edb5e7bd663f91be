
trace("a" + 1 + 2); trace(1 + 2 + "a"); trace("10" < "9"); trace(10 < 9); trace(3 > 2);
trace(2 >= 2); trace(2 <= 1); trace(1 == "1"); trace(1 != 2); trace(null == undefined);
trace("b" > "a"); trace(5 >= 6);
