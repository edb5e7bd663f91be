/*
 * Reads, writes and substitutes the URL of a DefineMovie tag. parse reads the character ID and
 * then the string, the same order in which write puts them out.
 */
#include "flash/api/QTMovie.h"

#include "flash/parser/Parser.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void QTMovie::apply(Context& c) { url = c.apply(url); }

void QTMovie::write(FlashOutput& fob) {
    // The body length counts the 2-byte character ID, the URL bytes and the zero terminator, so a
    // 10-byte URL gives 13.
    fob.writeTag(TAG_DEFINE_MOVIE, static_cast<int>(url.size()) + 3);
    fob.writeDefID(*this);
    fob.writeStringZ(url);
}

std::shared_ptr<QTMovie> QTMovie::parse(Parser& p) {
    auto m = std::make_shared<QTMovie>();
    m->setID(p.getUWord());
    m->url = p.getString();
    return m;
}

}  // namespace flash
