// Number recognition of cell texts from PDF pages. Whatever the text, a recognised number must
// carry a value any reader accepts (an optional '-', digits, at most one '.', at least one
// digit, at most 15 significant digits) and a format code that is the same for the same text;
// the separator detector must answer a kind of 0, 1 or 2.
// The first byte chooses the thousands-separator setting (low three bits) and red text (bit 3).
#include <cstdlib>
#include <string>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/fuzz/FuzzTarget.h"
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/numbers/QVRegex.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

bool acceptableValue(const std::string& v)
{
    size_t i = v.empty() || v[0] != '-' ? 0 : 1;
    int digits = 0, points = 0, first = -1, last = -1, index = 0;
    for (; i < v.size(); ++i) {
        if (v[i] == '.') {
            ++points;
        } else if (v[i] >= '0' && v[i] <= '9') {
            if (v[i] != '0') {
                if (first < 0) {
                    first = index;
                }
                last = index;
            }
            ++index;
            ++digits;
        } else {
            return false;
        }
    }
    const int significant = first < 0 ? 0 : last - first + 1;
    return digits > 0 && points <= 1 && significant <= 15;
}

std::string textOf(QVString* s)
{
    return QVString::CharsOf(s) ? std::string(QVString::CharsOf(s), s->byteLength()) : "";
}

} // namespace

VC_FUZZ_TARGET(xlsxnumber)(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    QVPDF2ExcelOptions record;
    record.thousandSeparator = data[0] & 7;
    const QVExcelOptionValues options(record);

    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    auto* run = new QVExcelRunText();
    auto* text = new QVString(static_cast<long>(input.size()), input.c_str());
    run->setText(text);
    text->release();
    auto* color = (data[0] & 8) ? new QVColor(255, 0, 0, 255) : new QVColor(0, 0, 0, 255);
    run->runProperty->setColor(color);
    color->release();

    auto* first = new QVExcelNumber(run, options);
    auto* second = new QVExcelNumber(run, options);
    if (first->isNumber != second->isNumber) {
        std::abort();
    }
    if (first->isNumber) {
        if (!acceptableValue(textOf(first->realNumber)) ||
            textOf(first->formatCode) != textOf(second->formatCode) ||
            (first->numFmtId != 0 && first->numFmtId != -1)) {
            std::abort();
        }
    }
    first->release();
    second->release();
    run->release();

    int count = 0;
    const char* const* symbols = QVString::AllCurrencySymbols(&count);
    const int kind = QVDetectedKind(QVRegex::QVDetectNumberFormat(input.c_str(), symbols, count));
    if (kind < 0 || kind > 2) {
        std::abort();
    }
    return 0;
}
