#pragma once
// Whether JPEG data decodes into the whole picture it announces. libjpeg reads every scan of
// it at an eighth of its size: the coded data is decoded in full, only the inverse transform is
// cut short, and nothing of the picture is kept. Data that is empty, is no JPEG, holds no scan,
// ends early or whose coded data is damaged (the faults after which libjpeg would go on and
// invent the rest of the picture) is refused with libjpeg's own words for the fault.
//
// Memory is bounded by kQVJpegCheckMemoryBytes, whatever the header announces. Stateless; any
// thread.
#include <cstddef>
#include <cstdint>
#include <string>

// A progressive file is held whole as coefficients while it is read (about 2 bytes a sample):
// 192 MiB takes a progressive photo of some 60 million pixels, and refuses a forged header
// before it can ask for gigabytes.
constexpr uint64_t kQVJpegCheckMemoryBytes = uint64_t(192) << 20;

// True when the size bytes at data decode whole; otherwise false with *reason (may be null)
// saying why, e.g. "Premature end of JPEG file".
bool QVJpegDecodes(const unsigned char* data, size_t size, std::string* reason);
