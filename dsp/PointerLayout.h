#pragma once
#include <cstdint>

// Array layout helpers shared by InPointerFilter and OutPointerFilter.
namespace Zarvo::detail
{
// The constructors take the array as a matrix stored row by row: channels × frames without
// interleaving, frames × channels with it.
inline std::int32_t pointer_channels(std::int32_t rows, std::int64_t columns, bool interleaved)
{
    return interleaved ? static_cast<std::int32_t>(columns) : rows;
}

inline std::int64_t pointer_frames(std::int32_t rows, std::int64_t columns, bool interleaved)
{
    return interleaved ? rows : columns;
}

// Frames of a block of `frame_count` that still lie inside an array of `frames` frames when
// `position` frames are done: 0 to frame_count.
inline std::int64_t frames_left(std::int64_t frames, std::int64_t position,
                                std::int64_t frame_count)
{
    const std::int64_t remaining = frames - position;
    return remaining < 0 ? 0 : (remaining < frame_count ? remaining : frame_count);
}
} // namespace Zarvo::detail
