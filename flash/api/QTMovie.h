/*
 * Declares the DefineMovie character, whose only data besides its ID is a URL that template
 * substitution may rewrite through apply.
 */
#pragma once

#include <memory>
#include <string>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"

namespace flash {

class Parser;

// DefineMovie: a character that names an outside movie by URL.
class QTMovie : public FlashDef {
public:
    QTMovie() = default;

    const std::string& getUrl() const { return url; }
    void setUrl(std::string u) { url = std::move(u); }

    int getTag() const override { return TAG_DEFINE_MOVIE; }
    void apply(Context& c) override;
    // This counts as constant only while hasVar finds nothing in the URL; otherwise apply rewrites
    // the URL through the context.
    bool _isConstant() override { return !hasVar(url); }
    void write(FlashOutput& fob) override;
    static std::shared_ptr<QTMovie> parse(Parser& p);

private:
    std::string url;
};

}  // namespace flash
