/*
 * Hands both object-creation steps to kvdescriptorpasses: a static font loader, then a pass
 * object's run.
 */
#include "generator/kvdescriptorpasses.h"
#include "generator/kvgenerate.h"

void kvgenerate::loadSystemFonts(objectcreation& creation) { kvdescriptorpasses::loadSystemFonts(*this, creation); }

void kvgenerate::runDescriptorPasses(objectcreation& creation) { kvdescriptorpasses(*this, creation).run(); }
