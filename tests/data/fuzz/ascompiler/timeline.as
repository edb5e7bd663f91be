with (o) { while (1) { break; } }
tellTarget("/mc") { gotoAndStop("{frame}"); }
getURL("{url}", "_blank", "POST");
loadMovieNum("{file}", 1); loadVariables(u, "mc"); unloadMovie("mc"); fscommand("quit");
duplicateMovieClip(mc, "b" + i, i); setProperty("b" + i, _rotation, 45);
