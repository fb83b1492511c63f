#pragma once
// How an annotation's border is drawn: type, width, dash pattern and colour.

enum AnnotBorderType {
    annotBorderSolid = 0,
    annotBorderDashed = 1,
    annotBorderBeveled = 2,
    annotBorderInset = 3,
    annotBorderUnderlined = 4
};

class AnnotBorderStyle {
public:
    // Takes dashA over (allocated with gmalloc, may be null).
    AnnotBorderStyle(AnnotBorderType typeA, double widthA, double* dashA, int dashLengthA,
                     double rA, double gA, double bA);
    ~AnnotBorderStyle();

    AnnotBorderStyle(const AnnotBorderStyle&) = delete;
    AnnotBorderStyle& operator=(const AnnotBorderStyle&) = delete;

    AnnotBorderType getType() { return type; }
    double getWidth() { return width; }
    // The dash lengths (owned by the style) and their count through *dashLengthA; null when none.
    double* getDash(int* dashLengthA)
    {
        *dashLengthA = dashLength;
        return dash;
    }
    void getColor(double* rA, double* gA, double* bA)
    {
        *rA = r;
        *gA = g;
        *bA = b;
    }

private:
    AnnotBorderType type;
    double width;
    double* dash;
    int dashLength;
    double r, g, b;
};
