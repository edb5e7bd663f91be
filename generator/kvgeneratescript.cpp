#include "generator/kvgenerate.h"

// Script effects fail plainly until their road is built, so that no generation of one is ever
// answered as a success.
std::string kvgenerate::generateScript() {
    log += "log : Error, JavaScript effects cannot be generated yet...\r\n";
    throw kvgenerateerror("Generating JavaScript effects is not built yet");
}
