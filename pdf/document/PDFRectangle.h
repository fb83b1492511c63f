#pragma once
// A rectangle in default user space: lower-left (x1, y1) and upper-right (x2, y2) corners.

class PDFRectangle {
public:
    double x1, y1, x2, y2;

    PDFRectangle() : x1(0), y1(0), x2(0), y2(0) { }
    PDFRectangle(double x1A, double y1A, double x2A, double y2A)
        : x1(x1A), y1(y1A), x2(x2A), y2(y2A)
    { }

    // Clamps both x values into r's x range and both y values into its y range.
    void clipTo(const PDFRectangle* r);
};
