#pragma once

// The recognition engine keeps every text line it reads as PNG bytes and unpacks them at once:
// deflating and inflating those lines cost about a twelfth of a page's recognition. While a
// QVOCRStoredLineImages lives on a thread, PNG bytes the image library makes in memory on that
// thread are stored, not deflated. They are still PNG, read back to the same pixels. PNG written
// to files, other threads and other formats keep the library's own compression.
class QVOCRStoredLineImages {
public:
    QVOCRStoredLineImages();
    ~QVOCRStoredLineImages();
    QVOCRStoredLineImages(const QVOCRStoredLineImages&) = delete;
    QVOCRStoredLineImages& operator=(const QVOCRStoredLineImages&) = delete;

    // Whether PNG made in memory on this thread is stored now.
    static bool active();

private:
    bool previous_;
};
