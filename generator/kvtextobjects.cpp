#include "generator/kvdescriptorpasses.h"

// Static texts are not built yet: each text descriptor is logged and skipped.

void kvdescriptorpasses::oneText(const kvdescriptor& d) { notBuiltYet(d, "texts"); }
void kvdescriptorpasses::textBook(const kvdescriptor& d) { notBuiltYet(d, "text books"); }
void kvdescriptorpasses::lineClips(const kvdescriptor& d) { notBuiltYet(d, "texts"); }
void kvdescriptorpasses::treeTexts(const kvdescriptor& d, bool) { notBuiltYet(d, "tree texts"); }
void kvdescriptorpasses::textAtPath(const kvdescriptor& d) { notBuiltYet(d, "texts"); }
