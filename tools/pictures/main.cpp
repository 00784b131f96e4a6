// zarvo-pictures: draws the editor's background (369 x 100, RGB, with the reduction meter's empty
// groove and scale and the output ceiling's at-rest text in the header band) and its knob strip
// (43 frames of 43 x 43, RGBA, stacked top to bottom) with cairo at 1x, 1.5x, 2x and 3x, checks
// what it wrote, and on request writes previews of the composed editor for a person to look at.
#include "editor/ICeilingLayout.h"
#include "editor/IReductionMeterScale.h"
#include "editor/IResizeGripControl.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: zarvo-pictures OUTPUT_FOLDER [--preview FILE.png]\n"
    "\n"
    "Writes the editor's background and knob strip at 1x, 1.5x, 2x and 3x into OUTPUT_FOLDER:\n"
    "  Background.png       369 x 100    KNB02uni43.png       43 x 1849\n"
    "  Background@1.5x.png  554 x 150    KNB02uni43@1.5x.png  65 x 2795\n"
    "  Background@2x.png    738 x 200    KNB02uni43@2x.png    86 x 3698\n"
    "  Background@3x.png    1107 x 300   KNB02uni43@3x.png    129 x 5547\n"
    "and checks each (size, colour type, transparent cell corners, opaque knob bodies, distinct\n"
    "frames). With --preview it also writes FILE.png, the editor composed at 1x in three states\n"
    "with sample value texts and a lit reduction meter, the same enlarged three times pixel for\n"
    "pixel (FILE-zoom.png), and the editor composed from the scaled pictures (FILE@1.5x.png,\n"
    "FILE@2x.png, FILE@3x.png).\n";

// The editor's layout in its own (1x) pixels: knob columns, the knob picture's top and the value
// text band below it.
constexpr int kPanelWidth = 369;
constexpr int kPanelHeight = 100;
// Knob size and frame count are both 43 but independent: one is in pixels, the other sets how
// finely the sweep is divided.
constexpr int kKnobSize = 43;
constexpr int kFrameCount = 43;
constexpr int kKnobCount = 5;
// The columns are 69 pixels apart. The last knob ends at 301 + 43 = 344, which leaves 25 pixels on
// the right, the same as on the left.
constexpr int kKnobLeft[kKnobCount] = {25, 94, 163, 232, 301};
constexpr int kKnobTop = 26;
constexpr int kTextTop = 70;
constexpr int kTextBottom = 90;
constexpr int kSoftnessKnob = 3; // the one knob without a value text
const char* const kKnobNames[kKnobCount] = {"Attack", "Release", "Threshold", "Softness", "Makeup"};
const char* const kFontFace = "DejaVu Sans";

// The scales the pictures are drawn at, and the suffix of their file names.
struct PictureScale
{
    double factor;
    const char* suffix;
};
constexpr PictureScale kScales[] = {{1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}, {3.0, "@3x"}};

// A length of the layout in pixels at a scale: rounded half up, as the editor sizes its surface.
int Scaled(double length, double factor)
{
    return static_cast<int>(std::floor(length * factor + 0.5));
}

// The knob sweeps 270 degrees clockwise from 7:30 to 4:30; cairo's angles run clockwise from
// 3 o'clock because y grows downward.
constexpr double kPi = 3.14159265358979323846;
// 0.75 pi is 135 degrees clockwise from 3 o'clock, at the lower left. Adding 270 degrees gives
// 405, which is 45 degrees, at the lower right.
constexpr double kSweepStart = 0.75 * kPi;
constexpr double kSweep = 1.5 * kPi;

struct Colour
{
    double r, g, b;
};

// The panel's colours: a warm light grey, a graphite header, an amber accent.
constexpr Colour kPanelTop{0.878, 0.867, 0.847};
constexpr Colour kPanelBottom{0.800, 0.788, 0.765};
constexpr Colour kHeaderTop{0.290, 0.294, 0.310};
constexpr Colour kHeaderBottom{0.196, 0.200, 0.212};
constexpr Colour kInk{0.180, 0.176, 0.169};
constexpr Colour kQuietInk{0.310, 0.302, 0.290};
constexpr Colour kHeaderInk{0.910, 0.902, 0.882};
constexpr Colour kAccent{0.949, 0.604, 0.180};
constexpr Colour kPlate{0.965, 0.957, 0.937};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Surface MakeSurface(cairo_format_t format, int width, int height)
{
    return Surface(cairo_image_surface_create(format, width, height), cairo_surface_destroy);
}

// cairo_create takes its own reference to the surface, so the context stays valid whichever of the
// two owners is destroyed first.
Context MakeContext(cairo_surface_t* surface)
{
    return Context(cairo_create(surface), cairo_destroy);
}

// A fixed-seed generator, so that every run draws the same texture and the same bytes.
class Random
{
public:
    // A value in [-1, 1).
    double Next()
    {
        // A linear congruential step; unsigned overflow wraps and serves as the modulus 2^64. The
        // shift keeps the upper 53 bits, which a double holds exactly. Dividing by 2^52 gives [0,
        // 2), and subtracting 1 moves that to [-1, 1).
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 4503599627370496.0 - 1.0;
    }

private:
    std::uint64_t state = 0x5a7a;
};

void SetColour(cairo_t* cr, const Colour& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Sets the font in the context, where it stays until the next call, so this must come before
// TextWidth or ShowCentred. Grey antialiasing keeps the coloured fringes of subpixel rendering out
// of the pictures.
void SetFont(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    // The context has copied the options, so this object can be released at once.
    cairo_font_options_destroy(options);
}

// Returns the advance rather than the inked width, so a second text placed at x plus this value
// continues the first with normal spacing.
double TextWidth(cairo_t* cr, const char* text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    return extents.x_advance;
}

// The user-space x nearest to x that lies on a whole device pixel.
double WholePixelX(cairo_t* cr, double x)
{
    double y = 0.0;
    cairo_user_to_device(cr, &x, &y);
    x = std::round(x);
    cairo_device_to_user(cr, &x, &y);
    return x;
}

// Draws text starting at x (on a whole device pixel, which keeps stems crisp at every scale).
void ShowAt(cairo_t* cr, const char* text, double x, double baseline)
{
    cairo_move_to(cr, WholePixelX(cr, x), baseline);
    cairo_show_text(cr, text);
}

// Draws text with its advance centred on x.
void ShowCentred(cairo_t* cr, const char* text, double x, double baseline)
{
    ShowAt(cr, text, x - TextWidth(cr, text) / 2.0, baseline);
}

// Adds the rectangle from (left, top) to (right, bottom) with its corners moved to the nearest
// device pixel corners (halves rounded up, as the editor rounds its areas), so that its edges are
// sharp at every scale.
void PixelRectangle(cairo_t* cr, double left, double top, double right, double bottom)
{
    for (double* corner : {&left, &right})
    {
        double* y = corner == &left ? &top : &bottom;
        cairo_user_to_device(cr, corner, y);
        *corner = std::floor(*corner + 0.5);
        *y = std::floor(*y + 0.5);
        cairo_device_to_user(cr, corner, y);
    }
    cairo_rectangle(cr, left, top, right - left, bottom - top);
}

// Only builds the path; the caller fills it. The radius should be at most half the shorter side,
// or the corner arcs overlap.
void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    // Without a new sub-path, cairo would draw a line from an earlier current point to the first
    // arc. The straight sides need no calls, because cairo_arc joins each arc to the end of the
    // one before, and closing the path adds the top edge.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -0.5 * kPi, 0.0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0.0, 0.5 * kPi);
    cairo_arc(cr, x + radius, y + height - radius, radius, 0.5 * kPi, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// Fills the current path and clears it, so the caller sets the shape just before. Outside top and
// bottom the end colours continue, as cairo extends gradients that way by default.
void FillVerticalGradient(cairo_t* cr, double top, double bottom, const Colour& from,
                          const Colour& to)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, top, 0.0, bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0.0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1.0, to.r, to.g, to.b);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // The context holds its own reference to the gradient, so this gives up ours and leaves the
    // current source valid.
    cairo_pattern_destroy(gradient);
}

// Horizontal streaks of a few grey levels over the surface's rows [top, bottom): brushed metal,
// barely there, drawn pixel by pixel at the surface's own resolution (the streaks' knots are
// `knotSpacing` pixels apart).
void Brush(cairo_surface_t* surface, int top, int bottom, int knotSpacing)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    Random random;
    std::vector<double> knots(static_cast<std::size_t>(width / knotSpacing + 2));
    for (int y = top; y < bottom; ++y)
    {
        const double row = 1.2 * random.Next();
        for (double& knot : knots)
            knot = 1.6 * random.Next();
        auto* pixels = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
        {
            const int k = x / knotSpacing;
            const double t = static_cast<double>(x % knotSpacing) / knotSpacing;
            const double streak = knots[static_cast<std::size_t>(k)] * (1.0 - t) +
                                  knots[static_cast<std::size_t>(k) + 1] * t;
            const double shift = row + streak + 0.5 * random.Next();
            std::uint32_t out = 0xff000000u;
            for (int channel = 0; channel < 3; ++channel)
            {
                const double value = static_cast<double>((pixels[x] >> (8 * channel)) & 0xffu);
                const long level = std::lround(std::clamp(value + shift, 0.0, 255.0));
                out |= static_cast<std::uint32_t>(level) << (8 * channel);
            }
            pixels[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

constexpr int kHeaderHeight = 13;

// The gain-reduction meter's empty art in the header band (see IReductionMeterScale): a dark
// recessed slot whose inside the meter control lights, scale marks at the marked reductions, each
// with its number below the slot, and a "GR" label left of the slot.
void DrawReductionMeter(cairo_t* cr)
{
    using Scale = IReductionMeterScale;
    const IRectangle groove = Scale::Groove();
    // The slot: a one-pixel dark rim around the groove, a lighter lip under it.
    PixelRectangle(cr, groove.left - 1, groove.top - 1, groove.right + 1, groove.bottom + 1);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.55);
    cairo_fill(cr);
    PixelRectangle(cr, groove.left - 1, groove.bottom + 1, groove.right + 1, groove.bottom + 2);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.10);
    cairo_fill(cr);
    // The inside: nearly black, a shade darker at the top as if in the slot's shadow.
    PixelRectangle(cr, groove.left, groove.top, groove.right, groove.bottom);
    FillVerticalGradient(cr, groove.top, groove.bottom, Colour{0.055, 0.055, 0.060},
                         Colour{0.105, 0.105, 0.110});

    // Each mark is a line across the slot, one layout pixel wide rounded to whole device pixels:
    // bright in the rims, which stay visible beside a lit bar, faint in the empty inside. Its
    // number is centred under it.
    double unit = 1.0, unused = 0.0;
    cairo_user_to_device_distance(cr, &unit, &unused);
    const double markWidth = std::max(1.0, std::floor(unit + 0.5)) / unit;
    SetFont(cr, 7.0, true);
    for (const double db : Scale::kMarksDb)
    {
        const double x = Scale::Position(db);
        const double left = WholePixelX(cr, x - markWidth / 2.0);
        PixelRectangle(cr, left, groove.top - 1, left + markWidth, groove.top);
        PixelRectangle(cr, left, groove.bottom, left + markWidth, groove.bottom + 1);
        SetColour(cr, kHeaderInk, 0.55);
        cairo_fill(cr);
        PixelRectangle(cr, left, groove.top, left + markWidth, groove.bottom);
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.10);
        cairo_fill(cr);

        char number[32];
        std::snprintf(number, sizeof(number), "%g", db);
        SetColour(cr, kHeaderInk, 0.75);
        ShowCentred(cr, number, left + markWidth / 2.0, Scale::Area().bottom);
    }

    // The label in the same font, its capitals as high as the slot.
    SetColour(cr, kAccent, 0.85);
    ShowAt(cr, "GR", Scale::Area().left + 1, groove.bottom + 1);
}

// The output ceiling's control at rest (see ICeilingLayout): its off text in the header's small
// quiet ink, right-aligned, leaving the band's empty stretch that the control copies from.
void DrawCeilingAtRest(cairo_t* cr)
{
    using Layout = ICeilingLayout;
    SetFont(cr, Layout::kEmHeight, false);
    SetColour(cr, kHeaderInk, 0.55);
    ShowAt(cr, Layout::kOffText, Layout::kTextRight - TextWidth(cr, Layout::kOffText),
           Layout::kBaseline);
}

void DrawHeader(cairo_t* cr)
{
    PixelRectangle(cr, 0, 0, kPanelWidth, kHeaderHeight);
    FillVerticalGradient(cr, 0, kHeaderHeight, kHeaderTop, kHeaderBottom);
    // A dark edge under the band and a highlight on the panel below it.
    PixelRectangle(cr, 0, kHeaderHeight - 1, kPanelWidth, kHeaderHeight);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
    cairo_fill(cr);
    PixelRectangle(cr, 0, kHeaderHeight, kPanelWidth, kHeaderHeight + 1);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.55);
    cairo_fill(cr);

    // The product name as a two-tone word mark.
    SetFont(cr, 10.0, true);
    const double baseline = 10.0;
    const double x = 9.0;
    SetColour(cr, kHeaderInk);
    ShowAt(cr, "Zarvo", x, baseline);
    SetColour(cr, kAccent);
    ShowAt(cr, "Limiter", x + TextWidth(cr, "Zarvo"), baseline);

    DrawReductionMeter(cr);
    DrawCeilingAtRest(cr);
}

// A light, slightly recessed plate under a value text, a little wider than the text band so
// that long texts ("100.0 ms") still sit on it.
void DrawPlate(cairo_t* cr, int knobLeft)
{
    // Six pixels wider than the knob on either side, 55 in total. With columns 69 apart, 14 pixels
    // stay free between neighbouring positions.
    const double x = knobLeft - 6;
    const double y = kTextTop - 1;
    const double width = kKnobSize + 12;
    const double height = 16;
    // Three layers, and their order matters. The white shape sits one pixel lower, so a light lip
    // shows below the dark one; the face is inset by one pixel, so the dark one remains as a thin
    // outline.
    RoundedRectangle(cr, x, y + 1, width, height, 3.0);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.7);
    cairo_fill(cr);
    RoundedRectangle(cr, x, y, width, height, 3.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.30);
    cairo_fill(cr);
    RoundedRectangle(cr, x + 1, y + 1, width - 2, height - 2, 2.0);
    const Colour shade{kPlate.r - 0.09, kPlate.g - 0.09, kPlate.b - 0.09};
    // The shade fades out within three pixels. Below that the gradient's last colour continues, so
    // the rest of the face is flat.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, y + 1, 0.0, y + 4);
    cairo_pattern_add_color_stop_rgb(gradient, 0.0, shade.r, shade.g, shade.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1.0, kPlate.r, kPlate.g, kPlate.b);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

// Under the Softness knob, which has no value text: the two ends of its range.
void DrawSoftnessScale(cairo_t* cr, int knobLeft)
{
    // With the knob at 232 the centre is 253.5, so the two words are centred on 240 and 267.
    const double centre = knobLeft + kKnobSize / 2.0;
    const double reach = 13.5;
    SetFont(cr, 8.0, false);
    SetColour(cr, kQuietInk);
    ShowCentred(cr, "hard", centre - reach, 76.0);
    ShowCentred(cr, "soft", centre + reach, 76.0);
}

// A bevel around the whole panel below the header: light on the left, dark below and right, and
// a dark outer line.
void DrawFrame(cairo_t* cr)
{
    PixelRectangle(cr, 1, kHeaderHeight + 1, 2, kPanelHeight - 2);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.45);
    cairo_fill(cr);
    PixelRectangle(cr, 1, kPanelHeight - 2, kPanelWidth - 1, kPanelHeight - 1);
    PixelRectangle(cr, kPanelWidth - 2, kHeaderHeight + 1, kPanelWidth - 1, kPanelHeight - 2);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.18);
    cairo_fill(cr);
    PixelRectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    PixelRectangle(cr, 1, 1, kPanelWidth - 1, kPanelHeight - 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.55);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The resize grip in the bottom-right corner: a triangle of six dots pressed into the panel, each
// a dark pixel with a highlight right and below it, at the places IResizeGripControl names.
void DrawResizeGrip(cairo_t* cr)
{
    using Grip = IResizeGripControl;
    for (const bool highlight : {true, false})
    {
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                if (i + j < 2)
                    continue;
                const int x = Grip::kRidgeLeft + Grip::kRidgeStep * i + (highlight ? 1 : 0);
                const int y = Grip::kRidgeTop + Grip::kRidgeStep * j + (highlight ? 1 : 0);
                PixelRectangle(cr, x, y, x + 1, y + 1);
            }
        }
        if (highlight)
            cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.75);
        else
            cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
        cairo_fill(cr);
    }
}

// The background at a scale: the layout drawn as vectors at that size, the brushed texture made
// at that resolution.
Surface DrawBackground(double factor)
{
    const int width = Scaled(kPanelWidth, factor);
    const int height = Scaled(kPanelHeight, factor);
    Surface surface = MakeSurface(CAIRO_FORMAT_RGB24, width, height);
    {
        Context context = MakeContext(surface.get());
        cairo_t* cr = context.get();
        cairo_scale(cr, factor, factor);
        PixelRectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
        FillVerticalGradient(cr, kHeaderHeight, kPanelHeight, kPanelTop, kPanelBottom);
    }
    Brush(surface.get(), Scaled(kHeaderHeight, factor), height, Scaled(24, factor));

    Context context = MakeContext(surface.get());
    cairo_t* cr = context.get();
    cairo_scale(cr, factor, factor);
    DrawHeader(cr);
    SetFont(cr, 9.0, true);
    SetColour(cr, kInk);
    for (int i = 0; i < kKnobCount; ++i)
        ShowCentred(cr, kKnobNames[i], kKnobLeft[i] + kKnobSize / 2.0, 23.0);
    for (int i = 0; i < kKnobCount; ++i)
    {
        if (i == kSoftnessKnob)
            DrawSoftnessScale(cr, kKnobLeft[i]);
        else
            DrawPlate(cr, kKnobLeft[i]);
    }
    DrawFrame(cr);
    DrawResizeGrip(cr);
    cairo_surface_flush(surface.get());
    return surface;
}
// One knob at `value` (0 to 1) in the 43 x 43 cell at the context's origin: a dark groove with
// the amber value arc from the start of the sweep, a graphite body with a soft shadow, a light
// pointer line.
void DrawKnob(cairo_t* cr, double value)
{
    const double c = kKnobSize / 2.0;
    const double angle = kSweepStart + kSweep * value;

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4.4);
    cairo_set_source_rgb(cr, 0.330, 0.322, 0.310);
    cairo_arc(cr, c, c, 18.3, kSweepStart, kSweepStart + kSweep);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.6);
    cairo_set_source_rgb(cr, 0.235, 0.231, 0.224);
    cairo_arc(cr, c, c, 18.3, kSweepStart, kSweepStart + kSweep);
    cairo_stroke(cr);
    if (value > 0.0)
    {
        SetColour(cr, kAccent);
        cairo_arc(cr, c, c, 18.3, kSweepStart, angle);
        cairo_stroke(cr);
    }

    // Shadow: a few widening, fading discs below the body.
    for (int i = 0; i < 4; ++i)
    {
        cairo_arc(cr, c, c + 1.4, 14.0 + 0.5 * i, 0.0, 2.0 * kPi);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.16);
        cairo_fill(cr);
    }

    // Body: lit from above, with a slightly concave cap inside a bright rim.
    cairo_arc(cr, c, c, 14.0, 0.0, 2.0 * kPi);
    FillVerticalGradient(cr, c - 14.0, c + 14.0, Colour{0.40, 0.405, 0.42},
                         Colour{0.13, 0.135, 0.145});
    cairo_arc(cr, c, c, 11.6, 0.0, 2.0 * kPi);
    FillVerticalGradient(cr, c - 11.6, c + 11.6, Colour{0.20, 0.205, 0.215},
                         Colour{0.30, 0.305, 0.32});
    cairo_set_line_width(cr, 1.0);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0.0, c - 14.0, 0.0, c + 14.0);
    cairo_pattern_add_color_stop_rgba(rim, 0.0, 1.0, 1.0, 1.0, 0.45);
    cairo_pattern_add_color_stop_rgba(rim, 0.6, 1.0, 1.0, 1.0, 0.0);
    cairo_set_source(cr, rim);
    cairo_arc(cr, c, c, 13.5, 0.0, 2.0 * kPi);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);

    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgb(cr, 0.960, 0.950, 0.925);
    cairo_move_to(cr, c + 4.5 * std::cos(angle), c + 4.5 * std::sin(angle));
    cairo_line_to(cr, c + 12.2 * std::cos(angle), c + 12.2 * std::sin(angle));
    cairo_stroke(cr);
}

// The knob strip at a scale: each frame drawn as vectors at that size, centred in its own square
// cell and clipped to it, so that no frame reaches into the next.
Surface DrawStrip(double factor)
{
    const int cell = Scaled(kKnobSize, factor);
    Surface surface = MakeSurface(CAIRO_FORMAT_ARGB32, cell, cell * kFrameCount);
    Context context = MakeContext(surface.get());
    cairo_t* cr = context.get();
    const double inset = (cell - kKnobSize * factor) / 2.0;
    for (int frame = 0; frame < kFrameCount; ++frame)
    {
        cairo_save(cr);
        cairo_translate(cr, 0.0, static_cast<double>(cell * frame));
        cairo_rectangle(cr, 0, 0, cell, cell);
        cairo_clip(cr);
        cairo_translate(cr, inset, inset);
        cairo_scale(cr, factor, factor);
        DrawKnob(cr, static_cast<double>(frame) / (kFrameCount - 1));
        cairo_restore(cr);
    }
    cairo_surface_flush(surface.get());
    return surface;
}

// Returns false so that a check can report and leave in one statement.
bool Fail(const std::string& message)
{
    std::fprintf(stderr, "zarvo-pictures: %s\n", message.c_str());
    return false;
}

bool Write(cairo_surface_t* surface, const std::string& path)
{
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        return Fail("cannot write " + path);
    return true;
}

// Width, height, bit depth and colour type from a PNG file's header chunk.
struct PngHeader
{
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};

bool ReadHeader(const std::string& path, PngHeader& header)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char bytes[26];
    // The first 26 bytes reach as far as the colour type: 8 of signature, 4 of chunk length, the
    // name IHDR at 12, width at 16, height at 20, then depth and colour type. A shorter file fails
    // the read before the bytes are compared.
    if (!file.read(reinterpret_cast<char*>(bytes), sizeof(bytes)) ||
        std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return Fail(path + " is not a PNG file");
    auto big = [&](int at)
    {
        // PNG numbers are big-endian: 00 00 01 71 gives 369. The first byte is widened to unsigned
        // before its shift, since an int could overflow into the sign bit.
        return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 |
               bytes[at + 2] << 8 | bytes[at + 3];
    };
    header.width = big(16);
    header.height = big(20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    return true;
}

bool CheckHeader(const std::string& path, int width, int height, int colourType)
{
    PngHeader header;
    if (!ReadHeader(path, header))
        return false;
    if (header.width != static_cast<std::uint32_t>(width) ||
        header.height != static_cast<std::uint32_t>(height) || header.bitDepth != 8 ||
        header.colourType != colourType)
        return Fail(path + ": " + std::to_string(header.width) + " x " +
                    std::to_string(header.height) + ", depth " + std::to_string(header.bitDepth) +
                    ", colour type " + std::to_string(header.colourType) + "; expected " +
                    std::to_string(width) + " x " + std::to_string(height) +
                    ", depth 8, colour type " + std::to_string(colourType));
    return true;
}

// Reads a pixel as a native 32-bit word, with alpha in the top byte for ARGB32. There is no range
// check, so x and y must lie within the surface.
std::uint32_t Pixel(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
}

// Reads a written strip back: each cell's corners (3 x 3 pixels at 1x, as many layout pixels at
// other scales) fully transparent, its centre and the body around it (17 x 17 at 1x) opaque, and
// no two frames alike.
bool CheckStrip(const std::string& path, double factor)
{
    Surface strip(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    if (cairo_surface_status(strip.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(strip.get()) != CAIRO_FORMAT_ARGB32)
        return Fail("cannot read back " + path);
    cairo_surface_t* s = strip.get();
    const int cell = Scaled(kKnobSize, factor);
    const int corner = Scaled(3, factor);
    const int body = Scaled(8, factor);
    const int last = cell - 1;
    for (int frame = 0; frame < kFrameCount; ++frame)
    {
        const int top = frame * cell;
        for (int dy = 0; dy < corner; ++dy)
            for (int dx = 0; dx < corner; ++dx)
                for (const auto& [x, y] :
                     {std::pair{dx, dy}, std::pair{last - dx, dy}, std::pair{dx, last - dy},
                      std::pair{last - dx, last - dy}})
                    if ((Pixel(s, x, top + y) >> 24) != 0)
                        return Fail(path + ": a corner of frame " + std::to_string(frame + 1) +
                                    " is not transparent");
        for (int dy = -body; dy <= body; ++dy)
            for (int dx = -body; dx <= body; ++dx)
                if ((Pixel(s, cell / 2 + dx, top + cell / 2 + dy) >> 24) != 0xff)
                    return Fail(path + ": the body of frame " + std::to_string(frame + 1) +
                                " is not opaque");
    }
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const std::size_t cellBytes = static_cast<std::size_t>(stride) * cell;
    for (int a = 0; a < kFrameCount; ++a)
        for (int b = a + 1; b < kFrameCount; ++b)
            if (std::memcmp(data + cellBytes * a, data + cellBytes * b, cellBytes) == 0)
                return Fail(path + ": frames " + std::to_string(a + 1) + " and " +
                            std::to_string(b + 1) + " are the same");
    return true;
}

// One editor state for the preview: a frame (1 to 43) and a value text per knob, and the
// reduction the meter shows.
struct PreviewState
{
    int frames[kKnobCount];
    const char* texts[kKnobCount];
    double reductionDb;
};

// The value texts as the editor draws them: black, bold, 10 pixels, centred at the band's top.
void DrawValueText(cairo_t* cr, const char* text, int knobLeft)
{
    SetFont(cr, 10.0, true);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    // cairo places text by its baseline, so the ascent is added to make the top of the font meet
    // the top of the band.
    ShowCentred(cr, text, knobLeft + kKnobSize / 2.0, std::round(kTextTop + font.ascent));
}

// The editor composed at a scale in three states, one above the other: the background, each
// knob's frame at its place (rounded half up, as the editor places it), the value texts and the
// meter lit in the accent colour from the groove's left end up to the state's reduction.
Surface ComposePreview(cairo_surface_t* background, cairo_surface_t* strip, double factor)
{
    // The defaults, the frames 1, 22 and 43 with 14 and 31, and every knob at an end.
    const PreviewState states[] = {
        {{14, 14, 43, 31, 1}, {"10.0 ms", "10.0 ms", "0.0 dB", "", "0.0 dB"}, 1.0},
        {{1, 22, 43, 14, 31}, {"0.0 ms", "25.0 ms", "0.0 dB", "", "20.4 dB"}, 6.0},
        {{43, 43, 1, 1, 43}, {"100.0 ms", "100.0 ms", "-40.0 dB", "", "40.0 dB"}, 24.0},
    };
    const int count = static_cast<int>(std::size(states));
    const int width = Scaled(kPanelWidth, factor);
    const int panel = Scaled(kPanelHeight, factor);
    const int gap = Scaled(8, factor);
    const int cell = Scaled(kKnobSize, factor);
    Surface preview = MakeSurface(CAIRO_FORMAT_RGB24, width, count * panel + (count - 1) * gap);
    Context context = MakeContext(preview.get());
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_paint(cr);
    for (int row = 0; row < count; ++row)
    {
        const PreviewState& state = states[row];
        cairo_save(cr);
        cairo_translate(cr, 0.0, row * (panel + gap));
        cairo_set_source_surface(cr, background, 0, 0);
        cairo_paint(cr);
        for (int i = 0; i < kKnobCount; ++i)
        {
            const int left = Scaled(kKnobLeft[i], factor);
            const int top = Scaled(kKnobTop, factor);
            cairo_save(cr);
            cairo_rectangle(cr, left, top, cell, cell);
            cairo_clip(cr);
            cairo_set_source_surface(cr, strip, left, top - cell * (state.frames[i] - 1));
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_scale(cr, factor, factor);
        for (int i = 0; i < kKnobCount; ++i)
            if (*state.texts[i] != '\0')
                DrawValueText(cr, state.texts[i], kKnobLeft[i]);
        const IRectangle groove = IReductionMeterScale::Groove();
        PixelRectangle(cr, groove.left, groove.top,
                       IReductionMeterScale::Position(state.reductionDb), groove.bottom);
        SetColour(cr, kAccent);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_surface_flush(preview.get());
    return preview;
}

// FILE.png with its pixel-for-pixel enlargement beside it and one FILE<suffix>.png per other
// scale; the pictures in the order of kScales.
bool WritePreviews(const std::vector<Surface>& backgrounds, const std::vector<Surface>& strips,
                   const std::string& path)
{
    const std::size_t dot = path.rfind(".png");
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    for (std::size_t i = 0; i < std::size(kScales); ++i)
    {
        Surface preview = ComposePreview(backgrounds[i].get(), strips[i].get(), kScales[i].factor);
        if (!Write(preview.get(), stem + kScales[i].suffix + ".png"))
            return false;
        if (kScales[i].factor != 1.0)
            continue;
        constexpr int kZoom = 3;
        Surface large =
            MakeSurface(CAIRO_FORMAT_RGB24, kZoom * cairo_image_surface_get_width(preview.get()),
                        kZoom * cairo_image_surface_get_height(preview.get()));
        Context context = MakeContext(large.get());
        cairo_scale(context.get(), kZoom, kZoom);
        cairo_set_source_surface(context.get(), preview.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_NEAREST);
        cairo_paint(context.get());
        cairo_surface_flush(large.get());
        if (!Write(large.get(), stem + "-zoom.png"))
            return false;
    }
    return true;
}

// Draws, writes and checks both pictures at every scale, then the previews if asked.
bool Generate(const std::string& folder, const std::string& preview)
{
    std::vector<Surface> backgrounds, strips;
    for (const PictureScale& scale : kScales)
    {
        const std::string backgroundPath = folder + "/Background" + scale.suffix + ".png";
        const std::string stripPath = folder + "/KNB02uni43" + scale.suffix + ".png";
        backgrounds.push_back(DrawBackground(scale.factor));
        strips.push_back(DrawStrip(scale.factor));
        const int cell = Scaled(kKnobSize, scale.factor);
        // Colour type 2 is RGB, 6 is RGB with alpha.
        if (!Write(backgrounds.back().get(), backgroundPath) ||
            !Write(strips.back().get(), stripPath) ||
            !CheckHeader(backgroundPath, Scaled(kPanelWidth, scale.factor),
                         Scaled(kPanelHeight, scale.factor), 2) ||
            !CheckHeader(stripPath, cell, cell * kFrameCount, 6) ||
            !CheckStrip(stripPath, scale.factor))
            return false;
    }
    return preview.empty() || WritePreviews(backgrounds, strips, preview);
}
} // namespace

int main(int argc, char** argv)
{
    std::string folder, preview;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // If --preview is the last argument it has no file name, so it matches no branch and ends
        // in the usage text.
        if (argument == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else if (argument == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (folder.empty() && argument.rfind("--", 0) != 0)
            folder = argument;
        else
        {
            // Exit code 2 means wrong arguments and 1 means that drawing or checking failed. A
            // second folder name also ends here.
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (folder.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // Generate has destroyed its surfaces and contexts when it returns, which the reset below
    // needs: cairo objects must not be alive while its static data is freed.
    const bool ok = Generate(folder, preview);
    // Frees cairo's font and pattern caches, so a leak checker sees only our own leaks.
    cairo_debug_reset_static_data();
    return ok ? 0 : 1;
}
