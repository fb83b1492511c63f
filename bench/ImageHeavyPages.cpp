#include "bench/ImageHeavyPages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The least PDF writer: numbered objects in order, one classic xref table.
class PdfText {
public:
    // Reserves the next object number; its body comes later through set().
    int reserve()
    {
        bodies.emplace_back();
        return static_cast<int>(bodies.size());
    }
    void set(int number, std::string body)
    {
        bodies[static_cast<size_t>(number - 1)] = std::move(body);
    }
    int add(std::string body)
    {
        bodies.push_back(std::move(body));
        return static_cast<int>(bodies.size());
    }
    int stream(const std::string& dictionary, const std::string& data)
    {
        return add("<< " + dictionary + " /Length " + std::to_string(data.size()) +
                   " >>\nstream\n" + data + "\nendstream");
    }
    bool save(const std::string& path, int root) const
    {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) {
            return false;
        }
        bool ok = fputs("%PDF-1.6\n", f) >= 0;
        long offset = 9;
        std::vector<long> offsets;
        for (size_t i = 0; i < bodies.size() && ok; ++i) {
            const std::string head = std::to_string(i + 1) + " 0 obj\n";
            offsets.push_back(offset);
            ok = fwrite(head.data(), 1, head.size(), f) == head.size() &&
                 fwrite(bodies[i].data(), 1, bodies[i].size(), f) == bodies[i].size() &&
                 fputs("\nendobj\n", f) >= 0;
            offset += static_cast<long>(head.size() + bodies[i].size() + 8);
        }
        ok = ok && fprintf(f, "xref\n0 %zu\n0000000000 65535 f \n", bodies.size() + 1) > 0;
        for (long o : offsets) {
            ok = ok && fprintf(f, "%010ld 00000 n \n", o) > 0;
        }
        ok = ok && fprintf(f, "trailer\n<< /Size %zu /Root %d 0 R >>\nstartxref\n%ld\n%%%%EOF\n",
                           bodies.size() + 1, root, offset) > 0;
        return fclose(f) == 0 && ok;
    }

private:
    std::vector<std::string> bodies;
};

// A photo-like picture of raw RGB samples: sky and ground, a few discs, grain from a small
// linear congruential generator so that every run writes the same bytes.
std::string photoSamples(int seed, int width, int height)
{
    std::string data(static_cast<size_t>(width) * height * 3, '\0');
    uint32_t state = 2654435761u * static_cast<uint32_t>(seed + 1);
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    const int skyR = 60 + static_cast<int>(next() % 80);
    const int skyB = 180 + static_cast<int>(next() % 70);
    const int discX = static_cast<int>(next() % static_cast<uint32_t>(width));
    const int discY = static_cast<int>(next() % static_cast<uint32_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool sky = y < height * 55 / 100;
            const int grain = static_cast<int>(next() % 24) - 12;
            int r = sky ? skyR : 70;
            int g = sky ? 160 : 130;
            int b = sky ? skyB : 50;
            const int dx = x - discX;
            const int dy = y - discY;
            if (dx * dx + dy * dy < 900) {
                r = 220;
                g = 120;
                b = 40;
            }
            const int shade = 100 - 35 * y / height;
            unsigned char* p =
                reinterpret_cast<unsigned char*>(&data[(static_cast<size_t>(y) * width + x) * 3]);
            p[0] = static_cast<unsigned char>(std::max(0, std::min(255, r * shade / 100 + grain)));
            p[1] = static_cast<unsigned char>(std::max(0, std::min(255, g * shade / 100 + grain)));
            p[2] = static_cast<unsigned char>(std::max(0, std::min(255, b * shade / 100 + grain)));
        }
    }
    return data;
}

int imageObject(PdfText& pdf, const std::string& samples, int width, int height)
{
    return pdf.stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                          " /Height " + std::to_string(height) +
                          " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      samples);
}

std::string circlePath(double cx, double cy, double r)
{
    // Four Bézier quarters; 0.5523 places the control points of a circle's quarter.
    const double k = 0.5523 * r;
    char buf[512];
    snprintf(buf, sizeof buf,
             "%.2f %.2f m %.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f %.2f c "
             "%.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f %.2f c h\n",
             cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k,
             cx - r, cy, cx - r, cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k,
             cx + r, cy);
    return buf;
}

const char* const kWords[] = {"amber", "harbor", "lantern", "meadow", "quiet",  "river",
                              "stone", "winter", "garden",  "yellow", "copper", "silent"};

std::string textLine(double x, double y, double size, int seed, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += kWords[(seed * 7 + i * 5) % 12];
    }
    char buf[64];
    snprintf(buf, sizeof buf, "BT /F1 %.0f Tf %.0f %.0f Td (", size, x, y);
    return buf + text + ") Tj ET\n";
}

} // namespace

bool writeImageHeavyPages(const std::string& path, int pages)
{
    constexpr int kPhotos = 8;
    constexpr int kWidth = 240;
    constexpr int kHeight = 180;
    PdfText pdf;
    const int catalog = pdf.reserve();
    const int tree = pdf.reserve();
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                             "/WinAnsiEncoding >>");
    std::vector<int> photos;
    for (int i = 0; i < kPhotos; ++i) {
        photos.push_back(imageObject(pdf, photoSamples(i, kWidth, kHeight), kWidth, kHeight));
    }
    const int function =
        pdf.add("<< /FunctionType 2 /Domain [0 1] /C0 [0.9 0.2 0.1] /C1 [0.1 0.3 0.9] /N 1 >>");
    const int shading = pdf.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [360 72 540 "
                                "216] /Function " +
                                std::to_string(function) + " 0 R /Extend [true true] >>");
    std::string resources = "<< /Font << /F1 " + std::to_string(font) + " 0 R >> /XObject <<";
    for (int i = 0; i < kPhotos; ++i) {
        resources += " /Im" + std::to_string(i) + " " +
                     std::to_string(photos[static_cast<size_t>(i)]) + " 0 R";
    }
    resources += " >> /Shading << /Sh0 " + std::to_string(shading) + " 0 R >> >>";
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        auto im = [&](int k) { return "/Im" + std::to_string((p + k) % kPhotos); };
        std::string content = textLine(72, 740, 16, p, 4);
        for (int line = 0; line < 9; ++line) {
            content += textLine(72, 712 - line * 14, 10, p + line, 10);
        }
        content += "q 200 0 0 150 72 420 cm " + im(0) + " Do Q\n";
        content += "q 200 0 0 150 180 360 cm " + im(1) + " Do Q\n"; // overlaps the first
        content += "q 160 0 0 120 400 460 cm " + im(2) + " Do Q\n";
        content +=
            "q " + circlePath(150, 220, 80) + "W n 180 0 0 180 60 130 cm " + im(3) + " Do Q\n";
        content += "q 120 0 0 90 400 300 cm " + im(4) + " Do Q\n";
        content += "q 360 72 180 144 re W n /Sh0 sh Q\n";
        content += "0.1 0.1 0.5 RG 1 0.95 0.8 rg 2 w 260 80 80 60 re B\n";
        content += "0.3 g 0.75 w 72 60 m 540 60 l S\n";
        content += textLine(72, 44, 9, p + 3, 8);
        const int stream = pdf.stream("", content);
        const int page = pdf.add("<< /Type /Page /Parent " + std::to_string(tree) +
                                 " 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                                 " /Contents " + std::to_string(stream) + " 0 R >>");
        kids += std::to_string(page) + " 0 R ";
    }
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
    pdf.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    return pdf.save(path, catalog);
}

bool writeImageStripsPage(const std::string& path, int strips)
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 2;
    PdfText pdf;
    const int catalog = pdf.reserve();
    const int tree = pdf.reserve();
    std::string xobjects;
    std::string content;
    // The strips tile the page's height from the top; each is its own picture, as a scanner
    // that writes bands makes them.
    const double pitch = 792.0 / strips;
    for (int i = 0; i < strips; ++i) {
        std::string samples(static_cast<size_t>(kWidth) * kHeight * 3, '\0');
        for (int x = 0; x < kWidth; ++x) {
            for (int y = 0; y < kHeight; ++y) {
                unsigned char* px = reinterpret_cast<unsigned char*>(
                    &samples[(static_cast<size_t>(y) * kWidth + x) * 3]);
                px[0] = static_cast<unsigned char>((x + i) % 256);
                px[1] = static_cast<unsigned char>((i * 3) % 256);
                px[2] = static_cast<unsigned char>(255 - x % 256);
            }
        }
        const int image = imageObject(pdf, samples, kWidth, kHeight);
        xobjects += " /S" + std::to_string(i) + " " + std::to_string(image) + " 0 R";
        char buf[96];
        snprintf(buf, sizeof buf, "q 468 0 0 %.4f 72 %.4f cm /S%d Do Q\n", pitch,
                 792.0 - (i + 1) * pitch, i);
        content += buf;
    }
    const int stream = pdf.stream("", content);
    const int page = pdf.add("<< /Type /Page /Parent " + std::to_string(tree) +
                             " 0 R /MediaBox [0 0 612 792] /Resources << /XObject <<" + xobjects +
                             " >> >> /Contents " + std::to_string(stream) + " 0 R >>");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
    pdf.set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    return pdf.save(path, catalog);
}
