/*
 * Gives the editor a window of its own inside the host's, on a private X connection, and copies
 * bitmaps into it and into popups. Open creates the connection and the window and fills the
 * fields; Close clears them, and while `display` is null the other calls do nothing or report
 * failure. Drawing, sizing and popup requests run inside an ErrorTrap, which records X errors on
 * its connection in a flag. Traps form a list from innermostTrap outwards and replace Xlib's
 * process-wide handlers, so they must end in the reverse order of their creation.
 */
#include "editor/X11Window.h"

#include "editor/lice/LICE_MemBitmap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
using Handler = int (*)(Display*, XErrorEvent*);
using StoredHandler = int (*)(_XDisplay*, void*);

// The innermost live trap; traps nest in call order on the UI thread.
X11Window::ErrorTrap* innermostTrap = nullptr;

constexpr long kXEmbedVersion = 0;
constexpr long kXEmbedMapped = 1;

// A visual whose 32-bit pixels are the kit's own (0xAARRGGBB in a little-endian word).
bool SameLayout(Display* display, const Visual* visual, int depth)
{
    return (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF &&
           ImageByteOrder(display) == LSBFirst;
}

// Bits from the top of a colour channel to its mask's lowest bit, and its width.
void MaskShift(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    // Without this return a zero mask would keep the next loop running for ever, as no bit ever
    // becomes 1. A mask of 0xF800 gives shift 11 and 5 bits.
    if (mask == 0)
        return;
    while ((mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

unsigned long Channel(std::uint32_t value8, unsigned long mask)
{
    int shift = 0;
    int bits = 0;
    MaskShift(mask, shift, bits);
    if (bits == 0)
        return 0;
    // Narrow channels drop the value's low bits, wide ones move it up: 0xFF under the mask 0xF800
    // becomes 31, then 0xF800; a 10-bit channel gets 255 << 2 = 1020.
    const unsigned long scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (scaled << shift) & mask;
}
} // namespace

int X11Window::ErrorTrap::Handle(_XDisplay* errorDisplay, void* error)
{
    for (X11Window::ErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->outer)
    {
        if (trap->display == errorDisplay)
        {
            trap->failed = true;
            return 0;
        }
    }
    // Not ours: whatever handled errors before the outermost trap handles it.
    X11Window::ErrorTrap* outermost = innermostTrap;
    // Only the outermost trap holds a foreign handler: each inner one saved TrapEntry as its
    // previous, and calling that would lead back here without end.
    while (outermost != nullptr && outermost->outer != nullptr)
        outermost = outermost->outer;
    if (outermost != nullptr && outermost->previous != nullptr)
        return outermost->previous(errorDisplay, error);
    return 0;
}

int X11Window::ErrorTrap::HandleBroken(_XDisplay* brokenDisplay)
{
    X11Window::ErrorTrap* outermost = innermostTrap;
    for (X11Window::ErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->outer)
    {
        // Returning lets Xlib go on to the exit handler set in Open, LostEntry, which marks the
        // window lost. A broken connection without a trap goes to the handler from before the
        // traps.
        if (trap->display == brokenDisplay)
            return 0;
        outermost = trap;
    }
    if (outermost != nullptr && outermost->previousBroken != nullptr)
        return outermost->previousBroken(brokenDisplay);
    return 0;
}

void X11Window::ErrorTrap::ForgetConnection(_XDisplay* closing)
{
    for (X11Window::ErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->outer)
    {
        // Needed just before XCloseDisplay: traps further up the stack outlive the connection, and
        // their destructors must not sync a Display that has been freed.
        if (trap->display == closing)
            trap->Forget();
    }
}

namespace
{
int TrapEntry(Display* display, XErrorEvent* error)
{
    return X11Window::ErrorTrap::Handle(display, error);
}

int BrokenEntry(Display* display)
{
    return X11Window::ErrorTrap::HandleBroken(display);
}

// Xlib calls this after the I/O error handler instead of ending the process: the connection is
// marked dead, and the window is marked lost.
void LostEntry(Display*, void* lostFlag)
{
    *static_cast<bool*>(lostFlag) = true;
}
} // namespace

X11Window::ErrorTrap::ErrorTrap(_XDisplay* trapped)
    : display(trapped), outer(innermostTrap), connected(trapped != nullptr)
{
    // Xlib keeps one handler of each kind for the process, not one per connection, so the trap
    // saves what it replaces.
    previous = reinterpret_cast<StoredHandler>(XSetErrorHandler(TrapEntry));
    previousBroken = XSetIOErrorHandler(BrokenEntry);
    innermostTrap = this;
}

X11Window::ErrorTrap::~ErrorTrap()
{
    // Without requests the server hasn't answered yet, no error can be on its way: a trap that
    // sent nothing (an idle tick) costs no round trip.
    if (connected && XLastKnownRequestProcessed(display) + 1 < XNextRequest(display))
        XSync(display, False);
    // Put back only after the sync above, so that late errors from requests made inside the trap
    // still land in it.
    XSetIOErrorHandler(previousBroken);
    XSetErrorHandler(reinterpret_cast<Handler>(previous));
    innermostTrap = outer;
}

bool X11Window::ErrorTrap::Failed()
{
    // XNextRequest is the number the next request will get. After request 41 it is 42: with 41
    // answered, 42 < 42 is false and nothing is waited for; with 40 answered, 41 < 42 makes XSync
    // wait. `failed` stays set once an error has come.
    if (connected && XLastKnownRequestProcessed(display) + 1 < XNextRequest(display))
        XSync(display, False);
    return failed;
}

void X11Window::FillRect(LICE_IBitmap& bitmap, int left, int top, int right, int bottom,
                         LICE_pixel pixel)
{
    if (bitmap.Bits() == nullptr)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    // Right and bottom lie outside the rectangle. Keeping right at least as large as left gives
    // std::fill an empty range, not a reversed one, when the area lies beyond the bitmap's right
    // edge.
    right = std::max(std::min(right, bitmap.Width()), left);
    bottom = std::min(bottom, bitmap.Height());
    for (int y = top; y < bottom; ++y)
        std::fill(bitmap.Bits() + y * bitmap.RowSpan() + left,
                  bitmap.Bits() + y * bitmap.RowSpan() + right, pixel);
}

X11Window::~X11Window()
{
    Close();
}

bool X11Window::Open(unsigned long parentWindow, int width, int height)
{
    Close();
    if (parentWindow == 0 || width <= 0 || height <= 0)
        return false;
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr)
        return false;
    lost = false;
    // LostEntry writes through this pointer, so the object must stay at the same address while the
    // connection is open.
    XSetIOErrorExitHandler(connection, LostEntry, &lost);

    XWindowAttributes parentAttributes{};
    Window created = 0;
    {
        ErrorTrap trap(connection);
        // The host's window may be gone already, which shows up as an X error. `known` is tested
        // first because the visual is null without attributes. TrueColor is required since Channel
        // works from the visual's colour masks.
        const bool known = XGetWindowAttributes(connection, parentWindow, &parentAttributes) != 0;
        if (known && !trap.Failed() && parentAttributes.visual->c_class == TrueColor)
        {
            XSetWindowAttributes attributes{};
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                    PointerMotionMask | KeyPressMask | StructureNotifyMask |
                                    FocusChangeMask | LeaveWindowMask;
            attributes.background_pixmap = None; // the editor paints every pixel itself
            attributes.border_pixel = 0;
            attributes.colormap = parentAttributes.colormap;
            created =
                XCreateWindow(connection, parentWindow, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 0, parentAttributes.depth, InputOutput,
                              parentAttributes.visual,
                              CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap, &attributes);
            // The embedding protocol's version and "map me" flag.
            const Atom xembedInfo = XInternAtom(connection, "_XEMBED_INFO", False);
            // Xlib reads properties of format 32 as an array of long, even where long has 64 bits,
            // so the type must stay long.
            const long info[2] = {kXEmbedVersion, kXEmbedMapped};
            XChangeProperty(connection, created, xembedInfo, xembedInfo, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(info), 2);
            XMapWindow(connection, created);
            // Waits for the answers to creating the window, setting the property and mapping; an
            // error in any one counts as no window.
            if (trap.Failed())
                created = 0;
        }
    }
    // The fields aren't set yet, so Close would do nothing and the connection is closed here. A
    // window that was created goes with it.
    if (created == 0)
    {
        ErrorTrap trap(connection);
        ErrorTrap::ForgetConnection(connection);
        XCloseDisplay(connection);
        return false;
    }
    display = connection;
    window = created;
    parent = parentWindow;
    visual = parentAttributes.visual;
    depth = parentAttributes.depth;
    colormap = parentAttributes.colormap;
    // Also used for popups: a graphics context fits any drawable of the same depth on the same
    // screen, and CreatePopup uses this depth.
    gc = XCreateGC(display, window, 0, nullptr);
    XFlush(display);
    return true;
}

void X11Window::Close()
{
    if (display == nullptr)
        return;
    {
        // The server destroys the window with the connection; destroying it first could only
        // fail when the host has already destroyed its parent. Closing waits for the server's
        // answers, so it may find the connection broken: it runs inside a trap too, and every
        // trap on the connection (also those of callers still on the stack) forgets it.
        ErrorTrap trap(display);
        XFreeGC(display, static_cast<GC>(gc));
        ErrorTrap::ForgetConnection(display);
        XCloseDisplay(display);
    }
    display = nullptr;
    // Closing can itself find the connection broken and set this flag, so it is cleared after
    // XCloseDisplay.
    lost = false;
    window = 0;
    parent = 0;
    visual = nullptr;
    depth = 0;
    colormap = 0;
    gc = nullptr;
}

int X11Window::Descriptor() const
{
    return display != nullptr ? ConnectionNumber(display) : -1;
}

bool X11Window::Put(LICE_IBitmap& bitmap, const LICE_Rect& area, unsigned long target)
{
    return PutAt(bitmap, area, 0, 0, target);
}

bool X11Window::Fill(const LICE_Rect& area, LICE_pixel pixel)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (display == nullptr || width <= 0 || height <= 0)
        return false;
    // The bitmap is only as large as the area, and the offset moves it into place: an area from
    // 10,5 to 30,15 gives 20 × 10 pixels at offset 10,5. Going through PutAt gives it the same
    // colour conversion as any other drawing.
    LICE_MemBitmap solid(width, height);
    FillRect(solid, 0, 0, width, height, pixel);
    return PutAt(solid, LICE_Rect{0, 0, width, height}, area.left, area.top, 0);
}

bool X11Window::PutAt(LICE_IBitmap& bitmap, const LICE_Rect& area, int offsetX, int offsetY,
                      unsigned long target)
{
    if (display == nullptr || bitmap.Bits() == nullptr)
        return false;
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, bitmap.Width());
    const int bottom = std::min(area.bottom, bitmap.Height());
    if (right <= left || bottom <= top)
        return false;
    const Window destination = target != 0 ? target : window;
    auto* const drawVisual = static_cast<Visual*>(visual);
    const int width = right - left;
    const int height = bottom - top;

    ErrorTrap trap(display);
    if (SameLayout(display, drawVisual, depth))
    {
        // The bitmap's own memory serves as the image; only the area is sent.
        XImage* image = XCreateImage(
            display, drawVisual, static_cast<unsigned>(depth), ZPixmap, 0,
            reinterpret_cast<char*>(bitmap.Bits()), static_cast<unsigned>(bitmap.Width()),
            static_cast<unsigned>(bitmap.Height()), 32, bitmap.RowSpan() * 4);
        if (image == nullptr)
            return false;
        XPutImage(display, destination, static_cast<GC>(gc), image, left, top, left + offsetX,
                  top + offsetY, static_cast<unsigned>(width), static_cast<unsigned>(height));
        image->data = nullptr; // borrowed from the bitmap
        XDestroyImage(image);
    }
    else
    {
        // Any other true-colour layout: convert the area pixel by pixel.
        XImage* image =
            XCreateImage(display, drawVisual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (image == nullptr)
            return false;
        // Xlib works out bytes_per_line, padded to 32 bits, so the buffer can be sized only after
        // the image exists: 3 pixels of 16 bits take 8 bytes a line, not 6.
        std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * height);
        image->data = data.data();
        for (int y = 0; y < height; ++y)
        {
            const LICE_pixel* row = bitmap.Bits() + (top + y) * bitmap.RowSpan() + left;
            for (int x = 0; x < width; ++x)
            {
                const std::uint32_t p = row[x];
                XPutPixel(image, x, y,
                          Channel((p >> 16) & 0xFF, drawVisual->red_mask) |
                              Channel((p >> 8) & 0xFF, drawVisual->green_mask) |
                              Channel(p & 0xFF, drawVisual->blue_mask));
            }
        }
        XPutImage(display, destination, static_cast<GC>(gc), image, 0, 0, left + offsetX,
                  top + offsetY, static_cast<unsigned>(width), static_cast<unsigned>(height));
        image->data = nullptr;
        XDestroyImage(image);
    }
    return !trap.Failed();
}

unsigned long X11Window::CreatePopup(int x, int y, int width, int height)
{
    if (display == nullptr || width <= 0 || height <= 0)
        return 0;
    ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    // Keeps the window manager from moving, framing or delaying the popup.
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | LeaveWindowMask;
    attributes.background_pixmap = None;
    // The popup's depth may differ from the root window's; a border left at its default is copied
    // from the parent, and creation then fails with BadMatch.
    attributes.border_pixel = 0;
    attributes.save_under = True;
    const Window root = DefaultRootWindow(display);
    // The parent's colormap fits the visual the popup shares with it.
    attributes.colormap = colormap;
    const Window popup = XCreateWindow(
        display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, depth,
        InputOutput, static_cast<Visual*>(visual),
        CWOverrideRedirect | CWEventMask | CWBackPixmap | CWBorderPixel | CWSaveUnder | CWColormap,
        &attributes);
    XMapRaised(display, popup);
    return trap.Failed() ? 0 : popup;
}

void X11Window::DestroyPopup(unsigned long popup)
{
    if (display == nullptr || popup == 0)
        return;
    // The trap's destructor waits for the answer, so an error over a popup already gone is caught
    // here and dropped.
    ErrorTrap trap(display);
    XDestroyWindow(display, popup);
}

bool X11Window::SetSize(int width, int height)
{
    if (display == nullptr || width <= 0 || height <= 0)
        return false;
    ErrorTrap trap(display);
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return !trap.Failed();
}

bool X11Window::ToScreen(int x, int y, int& screenX, int& screenY) const
{
    // Set before the test, so a closed window gives the point back unchanged, with false.
    screenX = x;
    screenY = y;
    if (display == nullptr)
        return false;
    ErrorTrap trap(display);
    Window child = 0;
    const bool done = XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y,
                                            &screenX, &screenY, &child) != 0;
    return done && !trap.Failed();
}
