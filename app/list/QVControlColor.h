#pragma once
// A colour of the program's custom controls: components 0..1, alpha included. The toolkit side
// turns it into its own colour type when it draws.
struct QVControlColor {
    double red = 0, green = 0, blue = 0, alpha = 1;

    static constexpr QVControlColor white(double white, double alpha)
    {
        return {white, white, white, alpha};
    }
    // An 8-bit RGB colour, fully opaque.
    static constexpr QVControlColor rgb255(int red, int green, int blue)
    {
        return {red / 255.0, green / 255.0, blue / 255.0, 1};
    }
    friend bool operator==(const QVControlColor&, const QVControlColor&) = default;
};
