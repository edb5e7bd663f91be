#include "generator/kvgenerate.h"

// The object descriptors are not applied yet: a movie is generated from its template with the
// effect data embedded, the template variables set and an empty load action.

void kvgenerate::loadSystemFonts(objectcreation&) {}

void kvgenerate::runDescriptorPasses(objectcreation&) {}
