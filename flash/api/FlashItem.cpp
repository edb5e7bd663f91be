/*
 * Default behaviour for every item: the dump prints only the runtime class name, and getCopy and
 * copyInto raise std::logic_error naming that class unless a subclass overrides them.
 */
#include "flash/api/FlashItem.h"

#include <stdexcept>
#include <typeinfo>

namespace flash {

void FlashItem::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << typeid(*this).name() << '\n';
}

std::shared_ptr<FlashItem> FlashItem::getCopy() const {
    throw std::logic_error(std::string("no copy for ") + typeid(*this).name());
}

void FlashItem::copyInto(FlashItem&) const {
    throw std::logic_error(std::string("no copy for ") + typeid(*this).name());
}

}  // namespace flash
