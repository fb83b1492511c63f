#pragma once
// A freeform of a slide: a painted PDF path as p:sp with a custom geometry in the shape's own
// box, a solid fill and an outline (width, cap, colour, alpha, dash), the theme's line and
// fill references and an empty centred text body.
//
// Lengths are EMU (points × 12700); alphas and dash lengths are in 1/100000 (a dash length is
// a share of the line width, ECMA-376 Part 1, 20.1.8.22).
//
// Ownership: reference-counted; the freeform retains its path and its info.
#include <string>
#include <vector>

#include "pptx/shapes/QVPPTXShape.h"

class QVPath;
class QVPPTXFreeformInfo;

class QVPPTXFreeform : public QVPPTXShape {
public:
    // The widest outline written, in points.
    static constexpr float kMaxLineWidth = 960.0f;
    // A dash value PDF can give as "unbounded"; above it the dash becomes the line width − 2.
    static constexpr double kHugeDash = 4000000000.0;

    explicit QVPPTXFreeform(int number);
    ~QVPPTXFreeform() override;

    QVPPTXFreeform* retain() override;
    const char* idClassName() override;
    // "QVPPTXFreeform".
    const char* className() override;

    // Retained (null: none). The path is in display space.
    void setPath(QVPath* path);
    void setInfo(QVPPTXFreeformInfo* info);
    QVPath* path() const { return path_; }
    QVPPTXFreeformInfo* info() const { return info_; }

    // The dash as PDF reads it: an odd-length array stands for itself written twice.
    static std::vector<double> EffectiveDash(const std::vector<double>& pattern);

    void write_nvSpPr() override;
    // Transform, custom geometry (only with a path), fill and outline.
    void write_spPr() override;
    void write_style() override;
    void write_txBody() override;

private:
    void writeGeometry();
    void writeFill();
    void writeOutline();
    void writeDash(float lineWidth);

    QVPath* path_ = nullptr;
    QVPPTXFreeformInfo* info_ = nullptr;
};
