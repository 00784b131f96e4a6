#pragma once
#include "BaseTypes.h"

#include <cstddef>
#include <vector>

namespace Steinberg
{
// A list of plain pointers that owns nothing: removing an entry or emptying the list leaves the
// pointees alone. Storage grows `growBy` entries at a time. Not locked.
template <class T> class TArray
{
public:
    explicit TArray(int32 growBy = 10) : growStep(growBy > 0 ? growBy : 1) {}

    void add(T* item)
    {
        if (items.size() == items.capacity())
            items.reserve(items.capacity() + static_cast<std::size_t>(growStep));
        items.push_back(item);
    }
    // Null outside 0 .. count() - 1.
    T* at(int32 index) const
    {
        if (index < 0 || index >= count())
            return nullptr;
        return items[static_cast<std::size_t>(index)];
    }
    int32 count() const { return static_cast<int32>(items.size()); }
    // Index of the first entry equal to `item`, or -1.
    int32 find(const T* item) const
    {
        for (int32 i = 0; i < count(); ++i)
        {
            if (items[static_cast<std::size_t>(i)] == item)
                return i;
        }
        return -1;
    }
    // Later entries move down by one; false for a bad index.
    bool removeAt(int32 index)
    {
        if (index < 0 || index >= count())
            return false;
        items.erase(items.begin() + index);
        return true;
    }
    // Removes every entry.
    void empty() { items.clear(); }

private:
    int32 growStep;
    std::vector<T*> items;
};
} // namespace Steinberg
