// GIF89a records read one by one: graphic control extensions (disposal, transparent index) and
// image descriptors with their rows, interlaced rows in the four passes of the format.
#include "foundation/images/readers/QVGifReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "foundation/images/QVImageLimits.h"

namespace {

struct Source {
    const unsigned char* data;
    size_t size;
    size_t at;
};

int readData(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t left = source->size - source->at;
    const size_t n = count < 0 ? 0 : (size_t(count) < left ? size_t(count) : left);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const noexcept
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Interlaced rows are stored every 8th from 0, every 8th from 4, every 4th from 2, then every
// 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            order.push_back(y);
        }
    }
    return order;
}

// The screen as R, G, B, A handed over as a picture: indexed when it has at most 256 colours,
// alpha only where something is clear.
QVRasterImage pictureOf(const std::vector<unsigned char>& screen, uint32_t width, uint32_t height)
{
    QVRasterImage image;
    image.width = width;
    image.height = height;
    const size_t pixels = size_t(width) * height;
    bool clear = false;
    for (size_t i = 0; i < pixels && !clear; ++i) {
        clear = screen[i * 4 + 3] != 255;
    }
    if (clear) {
        image.alpha.resize(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            image.alpha[i] = screen[i * 4 + 3];
        }
    }
    std::map<uint32_t, unsigned char> colours;
    image.samples.resize(pixels);
    bool indexed = true;
    for (size_t i = 0; i < pixels && indexed; ++i) {
        const unsigned char* p = &screen[i * 4];
        const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        auto found = colours.find(key);
        if (found == colours.end()) {
            indexed = colours.size() < 256;
            if (!indexed) {
                break;
            }
            found = colours.emplace(key, static_cast<unsigned char>(colours.size())).first;
            image.palette.insert(image.palette.end(), {p[0], p[1], p[2]});
        }
        image.samples[i] = found->second;
    }
    if (indexed) {
        image.colour = QVRasterColour::Indexed;
        return image;
    }
    image.colour = QVRasterColour::RGB;
    std::vector<unsigned char>().swap(image.palette);
    image.samples.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(&image.samples[i * 3], &screen[i * 4], 3);
    }
    return image;
}

} // namespace

bool QVReadGif(const unsigned char* data, size_t size, bool pixels, const QVRasterPageSink& sink,
               std::string* reason)
{
    auto fail = [&](const char* why) { return QVImageReadRefused(reason, why); };
    if (data == nullptr || size == 0) {
        return fail("the file is empty");
    }
    if (size < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)) {
        return fail("not a GIF file");
    }
    Source source{data, size, 0};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> owner(DGifOpen(&source, readData, &error));
    GifFileType* gif = owner.get();
    if (gif == nullptr) {
        return fail(GifErrorString(error));
    }
    const uint32_t width = uint32_t(gif->SWidth);
    const uint32_t height = uint32_t(gif->SHeight);
    size_t screenBytes = 0;
    if (!qvImageBufferSize(width, height, 4, &screenBytes)) {
        return fail("the picture has no size or is too large");
    }
    if (pixels && !QVRasterFitsFile(screenBytes, size)) {
        return fail("the picture is larger than its file can hold");
    }
    if (!pixels) {
        QVRasterImage header;
        header.width = width;
        header.height = height;
        header.colour = QVRasterColour::Indexed;
        return sink(header);
    }
    // Clear until a frame draws on it, as an animation starts.
    std::vector<unsigned char> screen(screenBytes, 0);
    std::vector<unsigned char> saved;
    std::vector<GifPixelType> line;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    int frames = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            return fail(GifErrorString(gif->Error));
        }
        if (type == TERMINATE_RECORD_TYPE) {
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                return fail(GifErrorString(gif->Error));
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) {
                return fail("a damaged graphic control extension");
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    return fail(GifErrorString(gif->Error));
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            return fail(GifErrorString(gif->Error));
        }
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        size_t frameBytes = 0;
        if (!qvImageBufferSize(frame.Width, frame.Height, 1, &frameBytes)) {
            return fail("a frame has no size or is too large");
        }
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
            saved = screen;
        }
        line.resize(size_t(frame.Width));
        for (int y : rowOrder(frame.Height, frame.Interlace)) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
                return fail(GifErrorString(gif->Error));
            }
            // Parts of a frame outside the screen are not shown.
            const int64_t sy = int64_t(frame.Top) + y;
            if (sy < 0 || sy >= int64_t(height)) {
                continue;
            }
            for (int x = 0; x < frame.Width; ++x) {
                const int64_t sx = int64_t(frame.Left) + x;
                const int index = line[size_t(x)];
                if (sx < 0 || sx >= int64_t(width) || index == control.TransparentColor) {
                    continue;
                }
                unsigned char* p = &screen[(size_t(sy) * width + size_t(sx)) * 4];
                // An index past the colour table is black.
                if (map != nullptr && index < map->ColorCount) {
                    p[0] = map->Colors[index].Red;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Blue;
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
                p[3] = 255;
            }
        }
        ++frames;
        QVRasterImage picture = pictureOf(screen, width, height);
        if (!sink(picture)) {
            return false;
        }
        // What this frame leaves for the next one.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            const int64_t left = std::max<int64_t>(frame.Left, 0);
            const int64_t right = std::min<int64_t>(int64_t(frame.Left) + frame.Width, width);
            const int64_t top = std::max<int64_t>(frame.Top, 0);
            const int64_t bottom = std::min<int64_t>(int64_t(frame.Top) + frame.Height, height);
            for (int64_t y = top; y < bottom; ++y) {
                for (int64_t x = left; x < right; ++x) {
                    std::memset(&screen[(size_t(y) * width + size_t(x)) * 4], 0, 4);
                }
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            screen.swap(saved);
        }
        control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (frames == 0) {
        return fail("the file holds no picture");
    }
    return true;
}
