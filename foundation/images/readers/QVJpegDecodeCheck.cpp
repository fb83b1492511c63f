// A decode of JPEG data at an eighth of its size, kept for nothing but its verdict.
#include "foundation/images/readers/QVJpegDecodeCheck.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "foundation/images/QVJpegUtils.h"

#include <jerror.h>

namespace {

// Warnings after which libjpeg goes on with data it made up (gray for a file that ends early,
// zeros for a damaged segment): the picture is then not the file's.
bool damages(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

struct CheckErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stop(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<CheckErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && damages(cinfo->err->msg_code)) {
        stop(cinfo);
    }
}

void silent(j_common_ptr)
{ }

} // namespace

bool QVJpegDecodes(const unsigned char* data, size_t size, std::string* reason)
{
    if (data == nullptr || size == 0) {
        if (reason) {
            *reason = "the file is empty";
        }
        return false;
    }
    // Owners are made before setjmp and left alone after it, so that a longjmp skips no
    // destructor.
    jpeg_decompress_struct cinfo{};
    CheckErrors errors{};
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = stop;
    errors.pub.emit_message = onMessage;
    errors.pub.output_message = silent;
    cinfo.err = &errors.pub;
    const QVJpegCodecOwner codec(reinterpret_cast<j_common_ptr>(&cinfo));
    std::vector<unsigned char> rows;
    std::vector<JSAMPROW> pointers;
    if (setjmp(errors.jump)) {
        if (reason) {
            // libjpeg asks for a file to spill to when the memory bound is reached.
            *reason = errors.pub.msg_code == JERR_NO_BACKING_STORE
                          ? "the picture needs more memory to decode than a JPEG is given"
                          : errors.message;
        }
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = long(kQVJpegCheckMemoryBytes);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    const int batch = cinfo.rec_outbuf_height > 0 ? cinfo.rec_outbuf_height : 1;
    rows.resize(rowBytes * size_t(batch));
    pointers.resize(size_t(batch));
    for (int i = 0; i < batch; ++i) {
        pointers[size_t(i)] = rows.data() + rowBytes * size_t(i);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        if (jpeg_read_scanlines(&cinfo, pointers.data(), JDIMENSION(batch)) == 0) {
            ERREXIT(&cinfo, JERR_INPUT_EMPTY);
        }
    }
    // Reads on to the end marker: a damaged tail after the last row is still found.
    jpeg_finish_decompress(&cinfo);
    return true;
}
