/*
 * Keeps byte records in memory, one per tag, and turns them into and out of a flat blob of headers
 * and payloads. Read and PutDoubles both store through Put, so when a blob repeats a tag the later
 * bytes win, in the earlier one's place. Doubles pass through an IStateChunk in both directions,
 * which gives them the same byte format as the chunk's own values.
 */
#include "framework/IStateRecords.h"

#include "framework/IStateChunk.h"

#include <cstring>

namespace
{
void PutUint32(unsigned char* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetUint32(const unsigned char* in)
{
    std::uint32_t v = 0;
    // The cast comes before the shift: an unsigned char would be promoted to int, and a byte of
    // 0x80 or more shifted by 24 reaches the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}
} // namespace

void IStateRecords::Put(std::uint32_t tag, const unsigned char* bytes, int size)
{
    // Copied before a record changes, so bytes may point into the very record being replaced.
    std::vector<unsigned char> copy(bytes, bytes + (size > 0 ? size : 0));
    for (Record& record : records)
    {
        if (record.tag == tag)
        {
            record.bytes = std::move(copy);
            return;
        }
    }
    records.push_back(Record{tag, std::move(copy)});
}

void IStateRecords::PutDoubles(std::uint32_t tag, const double* values, int count)
{
    IStateChunk chunk;
    for (int i = 0; i < count; ++i)
        chunk.PutDouble(values[i]);
    Put(tag, chunk.Data(), chunk.Size());
}

const std::vector<unsigned char>* IStateRecords::Find(std::uint32_t tag) const
{
    for (const Record& record : records)
    {
        if (record.tag == tag)
            return &record.bytes;
    }
    return nullptr;
}

bool IStateRecords::GetDoubles(std::uint32_t tag, double* values, int count) const
{
    const std::vector<unsigned char>* bytes = Find(tag);
    // Checked before the first read, so values is filled completely or not touched.
    if (bytes == nullptr || count < 0 || bytes->size() < static_cast<std::size_t>(count) * 8)
        return false;
    IStateChunk chunk;
    chunk.SetSize(static_cast<int>(bytes->size()));
    if (!bytes->empty())
        std::memcpy(chunk.Data(), bytes->data(), bytes->size());
    for (int i = 0; i < count; ++i)
        chunk.GetDouble(values[i], 8 * i);
    return true;
}

bool IStateRecords::Write(IStateChunk& chunk) const
{
    for (const Record& record : records)
    {
        const int start = chunk.Size();
        const int size = static_cast<int>(record.bytes.size());
        if (!chunk.SetSize(start + 8 + size))
            return false;
        // Fetched after SetSize, because growing may move the block.
        unsigned char* out = chunk.Data() + start;
        PutUint32(out, record.tag);
        PutUint32(out + 4, static_cast<std::uint32_t>(size));
        if (size > 0)
            std::memcpy(out + 8, record.bytes.data(), record.bytes.size());
    }
    return true;
}

bool IStateRecords::Read(const unsigned char* data, int size)
{
    records.clear();
    int pos = 0;
    while (size - pos >= 8)
    {
        const std::uint32_t tag = GetUint32(data + pos);
        const std::uint32_t length = GetUint32(data + pos + 4);
        // The loop condition keeps size − pos − 8 at zero or more, so this unsigned comparison
        // also refuses a length like 0xFFFFFFFF before it is cast to int.
        if (length > static_cast<std::uint32_t>(size - pos - 8))
            return false;
        const unsigned char* bytes = data + pos + 8;
        Put(tag, bytes, static_cast<int>(length));
        pos += 8 + static_cast<int>(length);
    }
    // One to seven left-over bytes can't hold a header and give false too.
    return pos == size;
}
