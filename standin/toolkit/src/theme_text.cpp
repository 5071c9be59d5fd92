/*
 * Measures, wraps, truncates and draws theme text with one fixed-width font through Cairo. Every
 * character of a font has the same advance, so widths are simply a character count times that
 * advance. Per-font metrics are measured once from the font file and cached, with built-in ratios
 * used when the file cannot be loaded. LinesOf turns a string into display lines: it splits at
 * line breaks, expands tabs, blanks control characters and optionally wraps. DrawTextAt and
 * GetThemeTextDimensions both use it, so measured sizes match what is drawn. DrawThemeTextBox logs
 * every call before drawing, for TextsDrawn and ClearTextsDrawn.
 */
#include "internal.h"

#include "standin/cf/string.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

using namespace standin::toolkit::detail;

namespace {

constexpr const char* kFixedFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The fixed font, loaded once; null when the font file is missing.
cairo_font_face_t* FontFace()
{
    // The lambda runs once. A failed load is cached as null and not retried, so text then uses
    // Cairo's default face with the built-in metrics.
    static cairo_font_face_t* face = [] () -> cairo_font_face_t* {
        static FT_Library library = nullptr;
        FT_Face ftFace = nullptr;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFixedFontPath, 0, &ftFace) != 0)
            return nullptr;
        return cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    }();
    return face;
}

struct Metrics {
    double advance;
    double ascent;
    double descent;
};

Metrics MeasureFont(ThemeFontID font)
{
    const double size = standin::toolkit::ThemeFontSize(font);
    // DejaVu Sans Mono: advance 1233/2048 em, ascent 0.928 em, descent 0.236 em.
    Metrics metrics { size * 1233.0 / 2048.0, size * 0.928, size * 0.236 };
    if (cairo_font_face_t* face = FontFace()) {
        // A 1 × 1 surface exists only to host a Cairo context for measuring, and it is destroyed
        // right after.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, size);
        cairo_font_extents_t extents;
        cairo_font_extents(cr, &extents);
        cairo_text_extents_t text;
        // The advance of "M" stands for every character, since the font is fixed-width.
        cairo_text_extents(cr, "M", &text);
        metrics = { text.x_advance, extents.ascent, extents.descent };
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    return metrics;
}

Metrics MetricsFor(ThemeFontID font)
{
    // Each font is measured once. Later calls reuse the cached metrics.
    static std::map<ThemeFontID, Metrics> cache;
    auto found = cache.find(font);
    if (found == cache.end())
        found = cache.emplace(font, MeasureFont(font)).first;
    return found->second;
}

int WidthOf(std::size_t characters, ThemeFontID font)
{
    // The result is rounded up to whole points. The small epsilon keeps an exact product such as 2
    // × 6.5 = 13 from becoming 14 through floating-point error.
    return int(std::ceil(double(characters) * MetricsFor(font).advance - 1e-9));
}

// Breaks at spaces so that each line fits `width`; a word longer than the width is broken where the
// width ends, so that nothing is cut at the edge.
std::vector<std::u16string> Wrap(const std::u16string& text, ThemeFontID font, int width)
{
    // The count of characters that surely fit is never below 1. A width of 50 with a 7-point
    // character gives 7.
    const std::size_t fits = std::max<std::size_t>(1, std::size_t(std::max(0, width)) / std::max(1, WidthOf(1, font)));
    std::vector<std::u16string> lines;
    std::u16string line;
    std::size_t at = 0;
    // The loop also runs for the empty word after the last space or at the end of the text, so
    // empty text still yields one empty line.
    while (at <= text.size()) {
        std::size_t space = text.find(u' ', at);
        if (space == std::u16string::npos)
            space = text.size();
        std::u16string word = text.substr(at, space - at);
        // Because spaces are rejoined one per word, runs of spaces are kept as they were.
        std::u16string candidate = line.empty() ? word : line + u" " + word;
        // A word that does not fit ends the current line, unless the line is empty, in which case
        // the word is taken and broken below.
        if (!line.empty() && WidthOf(candidate.size(), font) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        // Overlong lines are split into chunks of the fitted character count. The remainder stays
        // open for the next word.
        while (line.size() > fits && WidthOf(line.size(), font) > width) {
            lines.push_back(line.substr(0, fits));
            line.erase(0, fits);
        }
        at = space + 1;
    }
    lines.push_back(line);
    return lines;
}

constexpr std::size_t kTabStop = 4;

// The lines a text shows: a line break (CR, LF, CR LF, the Unicode line and paragraph separators)
// starts a new line, a tab goes to the next stop of four characters, other control characters show
// as spaces; with `wrap`, each line is then wrapped to the width.
std::vector<std::u16string> LinesOf(const std::u16string& text, ThemeFontID font, int width, bool wrap)
{
    std::vector<std::u16string> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') {
            // CR followed by LF counts as one break, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            paragraphs.emplace_back();
        } else if (c == u'\t') {
            // A tab fills up to the next multiple of four, so "ab" followed by a tab becomes four
            // characters, and "abcd" followed by a tab becomes eight.
            paragraphs.back().append(kTabStop - paragraphs.back().size() % kTabStop, u' ');
        } else {
            // Control characters, and DEL, become spaces so each still takes one advance.
            paragraphs.back().push_back(c < 0x20 || c == 0x7F ? u' ' : c);
        }
    }
    // Without wrapping, each paragraph is one line, and each blank line between breaks stays an
    // empty line.
    if (!wrap)
        return paragraphs;
    std::vector<std::u16string> lines;
    for (const std::u16string& paragraph : paragraphs)
        for (std::u16string& line : Wrap(paragraph, font, width))
            lines.push_back(std::move(line));
    return lines;
}

std::vector<standin::toolkit::DrawnText>& DrawnLog()
{
    static std::vector<standin::toolkit::DrawnText> log;
    return log;
}

}

namespace standin::toolkit {

double ThemeFontSize(ThemeFontID font)
{
    switch (font) {
    case kThemeSystemFont:
    case kThemeEmphasizedSystemFont:
    case kThemePushButtonFont:
    case kThemeWindowTitleFont:
    case kThemeAlertHeaderFont:
    case kThemeMenuTitleFont:
    case kThemeMenuItemFont:
        return 13;
    case kThemeSmallSystemFont:
    case kThemeSmallEmphasizedSystemFont:
    case kThemeUtilityWindowTitleFont:
    case kThemeToolbarFont:
        return 11;
    case kThemeLabelFont:
        return 10;
    case kThemeMiniSystemFont:
        return 9;
    default:
        // Fonts not listed, including unknown IDs, get 12 points.
        return 12;
    }
}

int ThemeCharWidth(ThemeFontID font) { return WidthOf(1, font); }

int ThemeLineHeight(ThemeFontID font)
{
    Metrics m = MetricsFor(font);
    // With the built-in ratios at 12 points, 11.136 + 2.832 rounds up to 14.
    return int(std::ceil(m.ascent + m.descent - 1e-9));
}

const std::vector<DrawnText>& TextsDrawn() { return DrawnLog(); }
void ClearTextsDrawn() { DrawnLog().clear(); }

}

namespace standin::toolkit::detail {

void DrawTextAt(CGContextRef context, const std::u16string& text, ThemeFontID font, ThemeDrawState state,
    const CGRect& box, SInt16 justification, bool wrap)
{
    cairo_t* cr = standin::graphics::CairoOf(context);
    // Without a Cairo surface for the context, or with empty text, nothing is drawn and the
    // context is not marked changed.
    if (!cr || text.empty())
        return;
    const Metrics m = MetricsFor(font);
    // The box width is truncated to whole points for wrapping.
    const auto lines = LinesOf(text, font, int(box.size.width), wrap);
    cairo_save(cr);
    if (cairo_font_face_t* face = FontFace())
        cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, standin::toolkit::ThemeFontSize(font));
    // Inactive text stays readable (4.5:1) on the light backgrounds windows use.
    const double grey = state == kThemeStateInactive ? 0.4 : 0.0;
    // The context's global alpha is applied to the text colour.
    cairo_set_source_rgba(cr, grey, grey, grey, standin::graphics::GlobalAlpha(context));
    const int lineHeight = standin::toolkit::ThemeLineHeight(font);
    double y = box.origin.y;
    for (const auto& line : lines) {
        const int width = WidthOf(line.size(), font);
        double x = box.origin.x;
        if (justification == teFlushRight)
            x += box.size.width - width;
        else if (justification == teCenter)
            x += (box.size.width - width) / 2;
        // Each line's baseline sits one ascent below the line's top. Lines are spaced by the
        // rounded-up line height.
        cairo_move_to(cr, x, y + m.ascent);
        cairo_show_text(cr, standin::cf::Utf8FromUtf16(line).c_str());
        y += lineHeight;
    }
    cairo_restore(cr);
    // Called after drawing so the context's owner knows its pixels changed.
    standin::graphics::ContextChanged(context);
}

}

OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID font, ThemeDrawState, Boolean wrapToWidth, Point* ioBounds,
    SInt16* outBaseline)
{
    if (!text || !ioBounds)
        return paramErr;
    const std::u16string characters = TextOf(text);
    const Metrics m = MetricsFor(font);
    const int lineHeight = standin::toolkit::ThemeLineHeight(font);
    // On entry, h gives the wrap width. Wrapping happens only when asked and when that width is
    // positive, so zero means one line per paragraph.
    const auto lines = LinesOf(characters, font, ioBounds->h, wrapToWidth && ioBounds->h > 0);
    int width = 0;
    for (const auto& line : lines)
        width = std::max(width, WidthOf(line.size(), font));
    // The height counts every line, empty ones included. Three lines at a 14-point line height
    // give 42.
    const int height = lineHeight * int(lines.size());
    ioBounds->h = SInt16(width);
    ioBounds->v = SInt16(height);
    if (outBaseline)
        *outBaseline = SInt16(-std::lround(m.descent));
    return noErr;
}

OSStatus TruncateThemeText(CFMutableStringRef text, ThemeFontID font, ThemeDrawState, SInt16 pixelWidth,
    TruncCode truncWhere, Boolean* outTruncated)
{
    if (!text)
        return paramErr;
    const std::u16string characters = TextOf(text);
    if (outTruncated)
        *outTruncated = false;
    // Text that already fits is left unchanged, and the flag stays false.
    if (WidthOf(characters.size(), font) <= pixelWidth)
        return noErr;
    // How many characters fit together with the ellipsis.
    std::size_t keep = 0;
    // The kept count grows while that many characters plus two more still fit. The ellipsis itself
    // is one of the two.
    while (keep < characters.size() && WidthOf(keep + 2, font) <= pixelWidth)
        ++keep;
    std::u16string shortened;
    if (truncWhere == truncMiddle) {
        // The kept characters are split with the extra one at the front, so keeping 5 gives 3
        // before the ellipsis and 2 after it.
        const std::size_t head = (keep + 1) / 2;
        shortened = characters.substr(0, head) + u"\u2026" + characters.substr(characters.size() - (keep - head));
    } else {
        shortened = characters.substr(0, keep) + u"\u2026";
    }
    CFStringRef replacement = MakeString(shortened);
    CFStringReplaceAll(text, replacement);
    CFRelease(replacement);
    if (outTruncated)
        *outTruncated = true;
    return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth, const Rect* bounds,
    SInt16 justification, CGContextRef context)
{
    if (!text || !bounds)
        return paramErr;
    // A null context means drawing to the current port.
    const bool toPort = context == nullptr;
    if (toPort)
        context = standin::graphics::CurrentPort();
    // Every call is logged, including calls that end up with no context to draw into.
    DrawnLog().push_back({ TextOf(text), *bounds, justification, toPort });
    if (!context)
        return noErr;
    const CGRect box = CGRectMake(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    DrawTextAt(context, TextOf(text), font, state, box, justification, wrapToWidth);
    return noErr;
}

OSStatus GetThemeMetric(ThemeMetric metric, SInt32* outValue)
{
    if (!outValue)
        return paramErr;
    switch (metric) {
    // Each supported metric is a fixed value. Any other metric fails with paramErr and leaves the
    // output untouched.
    case kThemeMetricScrollBarWidth: *outValue = 15; return noErr;
    case kThemeMetricEditTextFrameOutset: *outValue = 3; return noErr;
    case kThemeMetricListBoxFrameOutset: *outValue = 1; return noErr;
    case kThemeMetricListHeaderHeight: *outValue = 17; return noErr;
    case kThemeMetricDisclosureTriangleWidth: *outValue = 13; return noErr;
    case kThemeMetricCheckBoxWidth: *outValue = 14; return noErr;
    case kThemeMetricMenuMarkColumnWidth: *outValue = 16; return noErr;
    default: return paramErr;
    }
}
