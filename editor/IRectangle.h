#pragma once

// A rectangle in editor pixels: left and top inside, right and bottom just outside. Only the
// rectangle whose four sides are all 0 counts as empty.
struct IRectangle
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr IRectangle() = default;
    constexpr IRectangle(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // A point on the right or bottom edge is outside.
    constexpr bool Contains(int x, int y) const
    {
        return !Empty() && x >= left && x < right && y >= top && y < bottom;
    }
    // Whether this rectangle meets b. Not symmetric: a b that only touches this rectangle's right
    // or bottom edge from outside still meets it, so an update area whose right edge is a
    // control's left edge still draws that control.
    constexpr bool Meets(const IRectangle& b) const
    {
        return !Empty() && !b.Empty() && right >= b.left && left < b.right && bottom >= b.top &&
               top < b.bottom;
    }
    // The part of this rectangle inside b (meaningful when the two meet).
    constexpr IRectangle Clip(const IRectangle& b) const
    {
        return {left > b.left ? left : b.left, top > b.top ? top : b.top,
                right < b.right ? right : b.right, bottom < b.bottom ? bottom : b.bottom};
    }
    // The smallest rectangle holding both; an empty one yields the other.
    constexpr IRectangle Union(const IRectangle& b) const
    {
        if (Empty())
            return b;
        if (b.Empty())
            return *this;
        return {left < b.left ? left : b.left, top < b.top ? top : b.top,
                right > b.right ? right : b.right, bottom > b.bottom ? bottom : b.bottom};
    }
    constexpr bool operator==(const IRectangle& b) const
    {
        return left == b.left && top == b.top && right == b.right && bottom == b.bottom;
    }
    constexpr bool operator!=(const IRectangle& b) const { return !(*this == b); }
};
