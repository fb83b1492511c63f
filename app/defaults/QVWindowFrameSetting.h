#pragma once
// The main window's frame as the settings keep it (kQVKeyWindowFrame): "x y width height" in
// whole pixels, the same in every locale. Apart from the toolkit so that its bounds are tested
// headless; QVMainWindow reads the screens and applies the result. Rectangles are x, y,
// width, height; sums are taken in 64 bits over values that fit 32.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct QVWindowFrame {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    bool operator==(const QVWindowFrame&) const = default;
};

class QVWindowFrameSetting {
public:
    QVWindowFrameSetting() = delete;

    // Where the frame is kept when no screen tells its usable space: a bound no real screen
    // set exceeds, so a stored size is never taken without limit.
    static constexpr QVWindowFrame kFallbackArea = {0, 0, 16384, 16384};

    // The frame a text holds: four integers of 32 bits separated by blanks, width and height
    // above 0; nothing for anything else.
    static std::optional<QVWindowFrame> parse(std::string_view text);
    // The text parse reads back.
    static std::string text(const QVWindowFrame& frame);

    // Whether the two rectangles share a pixel.
    static bool meets(const QVWindowFrame& a, const QVWindowFrame& b);
    // The frame kept within area (the screens' usable space; kFallbackArea when it is empty):
    // each side cut to the area's, then raised to the window's minimum, and the frame moved
    // into the area, its top left first when it is wider or taller than the area.
    static QVWindowFrame fitted(const QVWindowFrame& frame, const QVWindowFrame& area,
                                int64_t minimumWidth, int64_t minimumHeight);
};
