
duplicateMovieClip("mc", "copy", 5); trace(copy._name); trace(typeof copy);
removeMovieClip("copy"); trace(typeof copy);
mc.duplicateMovieClip("c2", 6); trace(c2._name); c2.removeMovieClip(); trace(typeof c2);
_root.attachMovie("clip", "att", 10); trace(att._name); trace(typeof att); att.removeMovieClip(); trace(typeof att);
