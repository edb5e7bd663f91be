#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/Rect.h"
#include "flash/api/image/Bitmap.h"
#include "flash/api/image/JPEGHelper.h"
#include "flash/parser/UnparsedTag.h"

namespace flash {

class FlashBuffer;
class Parser;

// A JPEG bitmap: DefineBits (6, whose tables are in the movie's shared JPEGTables), DefineBitsJPEG
// (21) or DefineBitsJPEG3 (35). Read bitmaps are written back byte for byte; bitmaps made from
// files, and read ones whose bounds were asked for, are re-encoded when written.
class JPEGBitmap : public Bitmap {
public:
    // Tag 8: the shared JPEG tables. Written only as a dependency of DefineBits bitmaps.
    class JPEGTables : public FlashDef {
    public:
        void setData(DataMarker d) { data = std::move(d); }
        const DataMarker& getData() const { return data; }
        int getTag() const override { return TAG_JPEG_TABLES; }
        bool _isConstant() override { return true; }
        void write(FlashOutput& out) override;

    private:
        DataMarker data;
    };

    // The library name under which the reader keeps the movie's shared tables.
    static inline const std::string jpegTablesName = "%JPEGTABLES$JPEGTABLES%";

    // A bitmap of tag 21 over the whole buffer (a complete JPEG file), not ready to write as is.
    static std::shared_ptr<JPEGBitmap> newJPEGBitmap(const FlashBuffer& fob);
    // Tags 6, 21 and 35, the tag header already read.
    static std::shared_ptr<JPEGBitmap> parse(Parser& p);
    // Tag 8: registers the tables in the parser's library.
    static void parseJPegTables(Parser& p);

    // Computed from the data the first time (which makes the bitmap re-encode when written);
    // data without an SOI marker raises QEException.
    std::optional<Rect> getBounds() override;
    void collectDeps(DepsCollector& dc) override;
    void write(FlashOutput& out) override;

    // Decodes the data and encodes it again as a baseline JPEG of quality factor
    // (int)(quality * 50) + 25. A failure raises QEException and leaves the bitmap unchanged.
    void processImage(float quality);
    // Does now what placing and writing the bitmap would do later: reads its size, which for a
    // complete JPEG file asks for one more encoding at the last quality, and that encoding. So a
    // loader on another thread can take the work off the writer; the bytes written stay the same.
    void prepareToWrite();
    // Only data ready to write whose size is known moves: anything else is still to be read or
    // encoded from it.
    bool spill(SpillFile& file) override { return readyToGen && bounds && data.spill(file, SPILL_LEAST); }

    const DataMarker& getData() const { return data; }
    bool isReadyToGen() const { return readyToGen; }
    float getPreviousQuality() const { return previousquality; }
    const std::shared_ptr<JPEGTables>& getJPEGTables() const { return jpegTables; }

private:
    void parseData();

    DataMarker data;
    std::shared_ptr<JPEGTables> jpegTables;
    std::optional<Rect> bounds;
    std::optional<JPEGInfo> info;
    float previousquality = 0.75f;
    bool readyToGen = false;
};

}  // namespace flash
