/*
 * Draws two stacked graphs over a shared time axis into an in-memory cairo image, then streams it
 * as PNG to a descriptor. WritePlot works from back to front, because later drawing covers
 * earlier: grid, input bars, output bars and frame, then shading, grid and bars of the reduction
 * graph. The drawing helpers rely on the context's current state, so text and bars take the colour
 * last chosen with Use. Pixel y grows downwards, which is why levels go through the waveY and
 * reductionY lambdas.
 */
#include "RenderPlot.h"

#include <algorithm>
#include <cairo.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int kHeight = 640;
constexpr double kLeft = 90.0;
// This is 1150, which leaves 1150 - 90 = 1060 pixels for drawing, the same as
// PlotRequest::kColumns. A changed margin has to be matched there, or the assertion below stops
// the build.
constexpr double kRight = PlotRequest::kWidth - 50.0;
static_assert(PlotRequest::kColumns == kRight - kLeft, "one column per pixel of the drawing area");
constexpr double kWaveTop = 50.0;
constexpr double kWaveBottom = 370.0;
constexpr double kReductionTop = 420.0;
constexpr double kReductionBottom = 580.0;

struct Colour
{
    double r, g, b, a;
};
constexpr Colour kBackground{1.0, 1.0, 1.0, 1.0};
constexpr Colour kGrid{0.85, 0.85, 0.87, 1.0};
constexpr Colour kText{0.15, 0.15, 0.18, 1.0};
constexpr Colour kInput{0.62, 0.74, 0.90, 1.0};
constexpr Colour kOutput{0.10, 0.30, 0.62, 1.0};
constexpr Colour kReduction{0.80, 0.22, 0.16, 1.0};
constexpr Colour kFade{0.93, 0.90, 0.84, 1.0};

void Use(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Places the inked box, not the text origin: alignX 0, 0.5 or 1 puts its left edge, centre or
// right edge at x, and y is its vertical centre. With x 82, alignX 1, a width of 40 and a bearing
// of 1, the origin is 41 and the ink spans 42 to 82. The size is set first because the extents
// depend on it.
void Text(cairo_t* cr, const std::string& text, double x, double y, double alignX, double size)
{
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - alignX * extents.width - extents.x_bearing,
                  y - extents.height / 2.0 - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

// 12-point text turned a quarter turn anticlockwise, centred on (x, y).
void VerticalText(cairo_t* cr, const std::string& text, double x, double y)
{
    // Moving the origin first makes the rotation turn about (x, y). The restore undoes both, along
    // with the font size that Text sets.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -M_PI / 2.0);
    Text(cr, text, 0.0, 0.0, 0.5, 12.0);
    cairo_restore(cr);
}

std::string Format(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A step of 1, 2 or 5 times a power of ten that gives about `wanted` marks over `span`.
double NiceStep(double span, int wanted)
{
    // `span` must be above 0 for the logarithm. A span of 30 with 10 marks wanted gives raw 3,
    // power 1 and a step of 5, so seven marks from 0 to 30.
    const double raw = span / std::max(wanted, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
    {
        if (m * power >= raw)
            return m * power;
    }
    return 10.0 * power;
}

// Time marks and their labels along the bottom of a graph.
void TimeAxis(cairo_t* cr, double seconds, double top, double bottom, bool labels)
{
    // The floor of 1 ms keeps NiceStep's span positive for an empty render, which then gets a
    // single mark at 0.
    const double step = NiceStep(std::max(seconds, 1e-3), 10);
    for (double t = 0.0; t <= seconds + 1e-9; t += step)
    {
        const double x = kLeft + (kRight - kLeft) * (seconds > 0.0 ? t / seconds : 0.0);
        Use(cr, kGrid);
        // The half pixel puts a one-pixel line on the centre of a pixel; on a whole coordinate it
        // would smear over two.
        cairo_move_to(cr, std::round(x) + 0.5, top);
        cairo_line_to(cr, std::round(x) + 0.5, bottom);
        cairo_stroke(cr);
        if (labels)
        {
            Use(cr, kText);
            Text(cr,
                 Format(step < 0.1   ? "%.2f"
                        : step < 1.0 ? "%.1f"
                                     : "%.0f",
                        t),
                 x, bottom + 14.0, 0.5, 12.0);
        }
    }
}

void Frame(cairo_t* cr, double top, double bottom)
{
    Use(cr, kText);
    cairo_rectangle(cr, kLeft + 0.5, top + 0.5, kRight - kLeft, bottom - top);
    cairo_stroke(cr);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig loses a few bytes of its own while it parses its configuration, once per process;
// the leak checker of sanitizer builds is told so, and still reports every other leak.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

bool WritePlot(const PlotRequest& request, int fd, std::string& error)
{
    // cairo reports a failed creation through a surface in an error state, not a null pointer; the
    // PNG write at the end returns that status.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, PlotRequest::kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_line_width(cr, 1.0);
    Use(cr, kBackground);
    cairo_paint(cr);

    const double seconds = static_cast<double>(request.frames) / request.sampleRate;
    const std::size_t count = request.columns.size();
    // Width in pixels of one column's time span, so bar i starts at the time of its first frame.
    // With 48000 frames and 46 per column it is 1060 × 46 / 48000, about 1.016 pixels.
    const double columnWidth =
        count > 0 ? (kRight - kLeft) * static_cast<double>(request.framesPerColumn) /
                        static_cast<double>(std::max<std::int64_t>(request.frames, 1))
                  : 0.0;

    Use(cr, kText);
    Text(cr, request.title, kLeft, 24.0, 0.0, 16.0);

    // Waveforms: amplitude -1 .. 1 with marks at 0, -6 and -12 dBFS.
    const double middle = (kWaveTop + kWaveBottom) / 2.0;
    const double half = (kWaveBottom - kWaveTop) / 2.0;
    // Full scale lands on y 50 and 370, and -6 dB, a level of about 0.501, near 130 and 290.
    // Levels beyond full scale are held at the edge.
    const auto waveY = [&](double v) { return middle - std::clamp(v, -1.0, 1.0) * half; };
    TimeAxis(cr, seconds, kWaveTop, kWaveBottom, false);
    for (double db : {0.0, -6.0, -12.0})
    {
        const double level = std::pow(10.0, db / 20.0);
        for (double sign : {1.0, -1.0})
        {
            const double y = std::round(waveY(sign * level)) + 0.5;
            Use(cr, kGrid);
            cairo_move_to(cr, kLeft, y);
            cairo_line_to(cr, kRight, y);
            cairo_stroke(cr);
            Use(cr, kText);
            Text(cr, Format("%.0f dB", db), kLeft - 8.0, y, 1.0, 11.0);
        }
    }
    Use(cr, kGrid);
    cairo_move_to(cr, kLeft, std::round(middle) + 0.5);
    cairo_line_to(cr, kRight, std::round(middle) + 0.5);
    cairo_stroke(cr);
    const auto drawBars = [&](bool output)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const PlotColumn& c = request.columns[i];
            const double x = kLeft + columnWidth * static_cast<double>(i);
            const double top = waveY(output ? c.outMax : c.inMax);
            const double bottom = waveY(output ? c.outMin : c.inMin);
            cairo_rectangle(cr, x, top, std::max(columnWidth, 1.0), std::max(bottom - top, 1.0));
        }
        cairo_fill(cr);
    };
    Use(cr, kInput);
    drawBars(false);
    Use(cr, kOutput);
    drawBars(true);
    Frame(cr, kWaveTop, kWaveBottom);
    Use(cr, kText);
    VerticalText(cr, "level (dBFS)", 20.0, middle);
    Use(cr, kInput);
    cairo_rectangle(cr, kRight - 250.0, kWaveTop - 26.0, 14.0, 10.0);
    cairo_fill(cr);
    Use(cr, kText);
    Text(cr, "input", kRight - 230.0, kWaveTop - 21.0, 0.0, 12.0);
    Use(cr, kOutput);
    cairo_rectangle(cr, kRight - 170.0, kWaveTop - 26.0, 14.0, 10.0);
    cairo_fill(cr);
    Use(cr, kText);
    Text(cr, "output", kRight - 150.0, kWaveTop - 21.0, 0.0, 12.0);

    // Gain reduction: 0 dB at the top, down to a round figure above the largest after the
    // fade-in (the fade-in's own columns are cut off at the bottom).
    float largest = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
    {
        const float db = request.columns[i].reductionDb;
        // A column counts by its first frame, so one that begins inside the fade-in is left out.
        // An infinite figure is skipped too, as it would make the scale infinite.
        if (static_cast<std::int64_t>(i) * request.framesPerColumn >= request.fadeInFrames &&
            std::isfinite(db))
            largest = std::max(largest, db);
    }
    // The scale reaches the largest reduction (at least 1 dB), rounded up to a whole step.
    const double reach = std::max(1.0, static_cast<double>(largest));
    const double reachStep = NiceStep(reach, 1);
    // A largest reduction of 3.2 dB gives a step and a range of 5, and 7.3 dB gives 10.
    const double range = reachStep * std::ceil(reach / reachStep);
    const auto reductionY = [&](double db)
    { return kReductionTop + (kReductionBottom - kReductionTop) * std::min(db, range) / range; };
    // Drawn before the grid so that the marks stay visible on top. A fade-in of 2400 frames in
    // 48000 shades 53 pixels; one longer than the render stops at the right edge.
    if (request.fadeInFrames > 0 && request.frames > 0)
    {
        const double width = (kRight - kLeft) * static_cast<double>(request.fadeInFrames) /
                             static_cast<double>(request.frames);
        Use(cr, kFade);
        cairo_rectangle(cr, kLeft, kReductionTop, std::min(width, kRight - kLeft),
                        kReductionBottom - kReductionTop);
        cairo_fill(cr);
    }
    TimeAxis(cr, seconds, kReductionTop, kReductionBottom, true);
    // A range of 10 asks for steps of 2.5 and gets 5. A range of 1 gets 0.5, which is why labels
    // for steps below 1 show a decimal.
    const double step = NiceStep(range, 4);
    for (double db = 0.0; db <= range + 1e-9; db += step)
    {
        const double y = std::round(reductionY(db)) + 0.5;
        Use(cr, kGrid);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kRight, y);
        cairo_stroke(cr);
        Use(cr, kText);
        Text(cr, Format(step < 1.0 ? "%.1f dB" : "%.0f dB", db), kLeft - 8.0, y, 1.0, 11.0);
    }
    Use(cr, kReduction);
    for (std::size_t i = 0; i < count; ++i)
    {
        const double x = kLeft + columnWidth * static_cast<double>(i);
        const double db = request.columns[i].reductionDb;
        // The test also drops NaN and negative figures; an infinite one becomes a full-height bar.
        if (db > 0.0)
        {
            const double bottom = reductionY(std::isfinite(db) ? db : range);
            cairo_rectangle(cr, x, kReductionTop, std::max(columnWidth, 1.0),
                            bottom - kReductionTop);
        }
    }
    cairo_fill(cr);
    Frame(cr, kReductionTop, kReductionBottom);
    Use(cr, kText);
    VerticalText(cr, "gain reduction (dB)", 20.0, (kReductionTop + kReductionBottom) / 2.0);
    Text(cr, "time (s)", (kLeft + kRight) / 2.0, kReductionBottom + 36.0, 0.5, 12.0);
    if (request.fadeInFrames > 0)
        Text(cr, "shaded: fade-in after reset", kRight, kReductionTop - 12.0, 1.0, 11.0);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    int descriptor = fd;
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t
        {
            const int out = *static_cast<int*>(closure);
            while (length > 0)
            {
                // write may take only part of the data, so the loop moves on by what was taken. An
                // interrupted call is repeated, and a result of 0 counts as a failure so that the
                // loop cannot spin.
                const ssize_t put = write(out, data, length);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    return CAIRO_STATUS_WRITE_ERROR;
                data += put;
                length -= static_cast<unsigned int>(put);
            }
            return CAIRO_STATUS_SUCCESS;
        },
        &descriptor);
    // The context and the surface must both be gone before the reset below, which requires that no
    // cairo object is still in use. `status` is a plain value and can still be read afterwards.
    cairo_surface_destroy(surface);
    // Frees cairo's font and pattern caches (one picture per run), so a leak checker sees only
    // our own leaks.
    cairo_debug_reset_static_data();
    if (status != CAIRO_STATUS_SUCCESS)
    {
        error = std::string("cannot write the plot: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}
