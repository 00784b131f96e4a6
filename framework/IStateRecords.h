#pragma once
#include "framework/FourCharCode.h"

#include <cstdint>
#include <vector>

class IStateChunk;

// Settings saved after the state blob's fixed part, as tagged records: each a 4-byte tag, a
// 4-byte little-endian length and that many bytes. A reader takes the tags it knows and skips the
// others, so a newer version's records pass through an older reader, and a blob with none (as
// the first release writes it) reads as "no records": every setting they hold keeps its default.
class IStateRecords
{
public:
    // A tag from four characters, first character in the most significant byte.
    static constexpr std::uint32_t Tag(const char (&code)[5]) { return FourCharCode(code); }

    // Sets the record of this tag to these bytes (replacing an earlier one of the same tag).
    void Put(std::uint32_t tag, const unsigned char* bytes, int size);
    // The same with doubles, 8 little-endian bytes each.
    void PutDoubles(std::uint32_t tag, const double* values, int count);
    // The record's bytes, or nullptr when there is none.
    const std::vector<unsigned char>* Find(std::uint32_t tag) const;
    // Reads count doubles from the record of this tag. False, leaving values as they were, when
    // the record is missing or shorter; extra bytes (a later version's additions) are ignored.
    bool GetDoubles(std::uint32_t tag, double* values, int count) const;
    bool Empty() const { return records.empty(); }

    // Appends every record to chunk. False when the chunk can't grow.
    bool Write(IStateChunk& chunk) const;
    // Replaces the records with those in data[0 .. size). Stops at a record that runs past the
    // end (a cut blob), keeping those before it; returns false in that case.
    bool Read(const unsigned char* data, int size);

private:
    struct Record
    {
        std::uint32_t tag = 0;
        std::vector<unsigned char> bytes;
    };
    std::vector<Record> records;
};
