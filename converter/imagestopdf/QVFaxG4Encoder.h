#pragma once
// Bilevel rows coded as CCITT Group 4 (ITU-T T.6): every row is coded two-dimensionally against
// the row above it (an imaginary white row above the first), with pass, vertical and
// horizontal modes as T.4 4.2 chooses them, and the data ends with EOFB, padded to a byte. A
// reader decodes it with K -1, Columns width, Rows height and BlackIs1 false, the PDF defaults
// of CCITTFaxDecode apart from K.
//
// The code tables are the fax decoder's own (pdf/streams/fax/CCITTCodeTables), read backwards.
// Stateless; any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

// rows holds height rows of rowBytes bytes, one bit a pixel, most significant bit first, 1
// white and 0 black (DeviceGray 1-bit samples); bits past width are not looked at. rowBytes must
// be at least (width + 7) / 8. The coded data; empty when width or height is 0.
std::vector<unsigned char> QVEncodeFaxG4(const unsigned char* rows, uint32_t width, uint32_t height,
                                         size_t rowBytes);
