#pragma once
// The value tables the option panels and the Preferences window share: what each segment of a
// resolution or quality control stands for, the value of a selection (a fallback for none or one
// outside the table) and the segment that shows a stored value.
#include "app/settings/QVControlsView.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace QVSettingsValueTables {

// Page-image and Preferences resolution, dots per inch; segment 5 (144) when nothing matches.
inline constexpr std::array<int32_t, 10> kImageDPIs = {36,  48,  72,  96,  120,
                                                       144, 216, 300, 600, 1200};
inline constexpr int kImageDPIFallbackSegment = 5;
// Page-image and elements quality; segment 3 (0.92) when nothing matches.
inline constexpr std::array<float, 5> kImageQualities = {0.3f, 0.6f, 0.83f, 0.92f, 1.0f};
inline constexpr int kImageQualityFallbackSegment = 3;
// OCR page resolution; segment 5 (300) when nothing matches.
inline constexpr std::array<int32_t, 7> kOCRImageDPIs = {48, 72, 96, 144, 192, 300, 600};
inline constexpr int kOCRImageDPIFallbackSegment = 5;

// The table's value of a segment; the fallback segment's value outside 0..size-1.
int32_t imageDPIForSegment(int segment);
float imageQualityForSegment(int segment);
int32_t ocrImageDPIForSegment(int segment);

// The first segment whose value equals the resolution clamped to 36..1200; else segment 5.
int segmentForImageDPI(int64_t dpi);
// The quality raised to at least 0.1 and cut to at most 1.0 (NaN counts as 0.1); the first
// segment within 0.05 of it; else segment 3.
int segmentForImageQuality(double quality);
// The first segment whose value equals the resolution clamped to 48..600; else segment 5.
int segmentForOCRImageDPI(int64_t dpi);

// The segment titles of each table, tagged with their segment: "144", "92%" (the same in every
// locale).
std::vector<QVMenuItemInfo> imageDPIItems();
std::vector<QVMenuItemInfo> imageQualityItems();
std::vector<QVMenuItemInfo> ocrImageDPIItems();
// The titles, localized, tagged 0, 1, 2 … in order.
std::vector<QVMenuItemInfo> localizedItems(std::initializer_list<const char*> titles);

} // namespace QVSettingsValueTables
