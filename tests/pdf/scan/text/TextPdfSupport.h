#pragma once
// Text test pages without a test framework (the fuzz targets use them too): a one-page PDF
// written in memory, with catalog entries for optional content, and a set of test fonts.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/pdf/scan/ScanPdfBuilder.h"

namespace texttest {

// "%g" of a number, with -0 shown as 0.
inline std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : v);
    return buf;
}

// A stream object body holding data.
inline std::string streamObject(const std::string& data, const std::string& entries = "")
{
    return "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" + data +
           "\nendstream";
}

// A PDF whose objects 1 and 2 are the catalog (with catalogEntries) and the page tree,
// `objects` follow as 3, 4, ..., then one page with a 612 x 792 media box, `resources` and
// one content stream.
inline std::string buildTextPdf(const std::string& content, const std::string& resources,
                                const std::vector<std::string>& objects,
                                const std::string& catalogEntries)
{
    return buildScanPdf({content}, resources, objects, "", catalogEntries);
}

// Objects 3 and 4: the Unicode maps of the two-byte test fonts (code = Unicode value).
inline std::vector<std::string> fontObjects()
{
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "/CMapName /Test-UCS def /CMapType 2 def\n"
                             "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "1 beginbfrange <0000> <FFFF> <0000> endbfrange\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end";
    return {streamObject(cmap),
            // A Type 3 glyph whose procedure would paint a square if it ever ran.
            streamObject("700 0 d0 0 0 100 100 re f")};
}

// Widths 32..67 of the simple test fonts: blank 250, "A" 500, "B" 700, "C" 600, others 400.
// With `fixed`, every width is 600 (equal widths make the font fixed-width).
inline std::string simpleWidths(bool fixed)
{
    std::string w;
    for (int c = 32; c <= 67; ++c) {
        w += fixed     ? "600 "
             : c == 32 ? "250 "
             : c == 65 ? "500 "
             : c == 66 ? "700 "
             : c == 67 ? "600 "
                       : "400 ";
    }
    return "/FirstChar 32 /LastChar 67 /Widths [" + w + "]";
}

// The test fonts, tagged:
//  FA  proportional simple font; "B" is a glyph without Unicode value.
//  FF  the same with equal widths (600), which make it fixed-width.
//  F3  Type 3 font whose glyph space is 1/100 of text space ("A" 50 wide: 0.5).
//  FV  vertical CID font (Identity-V), codes = Unicode values, default vertical advance 1.
//  FH  horizontal CID font (Identity-H), codes = Unicode values, width 1.
inline std::string fontResources()
{
    const std::string encoding = " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding "
                                 "/Differences [66 /.notdef] >>";
    const std::string simple =
        "/Type /Font /Subtype /Type1 /BaseFont /TestSans " + simpleWidths(false) + encoding;
    const std::string fixed =
        "/Type /Font /Subtype /Type1 /BaseFont /TestMono " + simpleWidths(true) + encoding;
    const std::string descriptor = "/FontDescriptor << /Type /FontDescriptor /FontName /TestSans "
                                   "/FontBBox [0 -200 1000 900] /Ascent 900 /Descent -200 ";
    const std::string cid = "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 "
                            "/BaseFont /TestCID /CIDSystemInfo << /Registry (Adobe) /Ordering "
                            "(Identity) /Supplement 0 >> /DW 1000 >>] /ToUnicode 3 0 R";
    return "<< /Font << "
           "/FA << " +
           simple + " " + descriptor + "/Flags 32 >> >> " + "/FF << " + fixed + " " + descriptor +
           "/Flags 33 >> >> " +
           "/F3 << /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] "
           "/FontBBox [0 0 100 100] /CharProcs << /A 4 0 R >> /Encoding << /Type /Encoding "
           "/Differences [65 /A] >> /FirstChar 65 /LastChar 65 /Widths [50] /Resources << >> >> "
           "/FV << /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-V " +
           cid +
           " >> /FH << /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-H " +
           cid + " >> >> ";
}

// The resources of the text pages: the test fonts plus `extra` entries (without the closing
// brackets of the resource dictionary).
inline std::string resources(const std::string& extra = "")
{
    return fontResources() + extra + " >>";
}

// UTF-8 of Unicode values.
inline std::string utf8(const unsigned int* u, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        unsigned int c = u[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += "?";
        }
    }
    return out;
}

} // namespace texttest
