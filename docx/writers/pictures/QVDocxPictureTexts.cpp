/*
 * Turns colours, opacities, dash phases and dash lengths into the short texts that shape markup is
 * built from. Colour components, opacities and dash lengths are bounded first, by QVDocxUnitValue
 * or QVDocxDashWhole, so the integer conversions and fixed buffers after them cannot overflow. The
 * finished text is copied into an autoreleased string, which lets the local buffers go out of
 * scope.
 */
#include "docx/writers/pictures/QVDocxPictureTexts.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVCLocale.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"

namespace {

// Dash and alpha texts stay within this many bytes, as the shape writers' buffers expect.
constexpr size_t kLongestText = 1023;
// Dash lengths below this are written as 1 in path infos: VML shows a 0 or 1 dash badly.
constexpr int64_t kShortestWrittenDash = 2;

const char* autoreleasedText(const char* text)
{
    // The text is passed as an argument and not as the format, so a percent sign in it stays
    // literal.
    auto* string = new QVString("%s", text);
    string->autorelease();
    // An empty string may hold no buffer at all.
    const char* chars = QVString::CharsOf(string);
    return chars ? chars : "";
}

int channel(float component)
{
    // A component of 0.5 gives 127.5, cut to 127 and written as "7F"; NaN counts as 0.
    return static_cast<int>(QVDocxUnitValue(component, 0.0f) * 255.0f);
}

} // namespace

float QVDocxUnitValue(float v, float nanValue)
{
    // NaN fails both comparisons below and would pass through unchanged, so it is caught first.
    if (std::isnan(v)) {
        return nanValue;
    }
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

int64_t QVDocxDashWhole(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    // Bounding comes before the cast, because converting a double outside the int64_t range is
    // undefined.
    if (v > kQVDocxMaxDashLength) {
        v = kQVDocxMaxDashLength;
    } else if (v < -kQVDocxMaxDashLength) {
        v = -kQVDocxMaxDashLength;
    }
    return static_cast<int64_t>(v);
}

const char* QVDocxPictureColorText(QVColor* color, bool painted, bool withHash)
{
    // Exactly "#", six digits and the terminator; this relies on channel() staying within 0..255.
    char text[8];
    if (!color || !painted) {
        std::snprintf(text, sizeof text, "%sFFFFFF", withHash ? "#" : "");
    } else {
        std::snprintf(text, sizeof text, "%s%02X%02X%02X", withHash ? "#" : "",
                      channel(color->components[0]), channel(color->components[1]),
                      channel(color->components[2]));
    }
    return autoreleasedText(text);
}

const char* QVDocxPictureAlphaText(float alpha)
{
    char text[16];
    {
        QVCLocaleScope cLocale;
        std::snprintf(text, sizeof text, "%0.2f",
                      static_cast<double>(QVDocxUnitValue(alpha, 1.0f)));
    }
    return autoreleasedText(text);
}

const char* QVDocxPictureWholeText(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return autoreleasedText(text);
}

const char* QVDocxPictureDashText(QVArray* dashes, bool raiseShort)
{
    if (!dashes) {
        return nullptr;
    }
    // Lengths 3.7 and 0.4 give "3 0", or "3 1" with raiseShort.
    std::string text;
    const int64_t count = dashes->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* number = dashes->objectAtIndexAs<QVNumber>(i);
        int64_t length = QVDocxDashWhole(number ? number->value : 0.0);
        if (length < 0) {
            length = 0;
        }
        if (raiseShort && length < kShortestWrittenDash) {
            length = 1;
        }
        char entry[24];
        const int written =
            std::snprintf(entry, sizeof entry, "%s%" PRId64, text.empty() ? "" : " ", length);
        // A pattern too long for the text ends at its last whole entry.
        if (written <= 0 || text.size() + static_cast<size_t>(written) > kLongestText) {
            break;
        }
        text.append(entry, static_cast<size_t>(written));
    }
    return autoreleasedText(text.c_str());
}
