// Parting glued runs at the rules drawn between their texts (see the header).
#include "xlsx/layout/QVExcelRunJoins.h"

#include <cmath>
#include <unordered_map>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/layout/QVExcelRules.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace {

// A new run with the look and line of `run`, the bytes [from, to) of its text and the box
// from left to right.
QVExcelRunText* newPiece(QVExcelRunText* run, const char* bytes, long from, long to, double left,
                         double right)
{
    auto* piece = new QVExcelRunText(run);
    auto* text = new QVString(to - from, bytes + from);
    piece->setText(text);
    text->release();
    piece->rotation = run->rotation;
    piece->yTop = run->yTop;
    piece->yBase = run->yBase;
    piece->yBottom = run->yBottom;
    piece->xLeft = static_cast<float>(left);
    piece->xRight = static_cast<float>(right);
    piece->Width = static_cast<float>(right - left);
    return piece;
}

} // namespace

void QVExcelRunJoins::add(QVExcelRunText* run, long offset, bool blank, double gapLo, double gapHi)
{
    if (run == nullptr || !(gapHi - gapLo >= kMinGap)) {
        return;
    }
    joins_.push_back({run, offset, blank, gapLo, gapHi});
}

QVArray* QVExcelRunJoins::newListSplitAtRules(QVArray* runs, const QVExcelRules& rules)
{
    std::vector<Join> joins;
    joins.swap(joins_);
    if (runs == nullptr || joins.empty() || rules.verticalCount() == 0) {
        return nullptr;
    }
    // The joins a rule parts, by run, in the order they were glued (ascending offsets).
    std::unordered_map<const QVExcelRunText*, std::vector<const Join*>> parted;
    for (const Join& join : joins) {
        const double mid = (double(join.run->yTop) + double(join.run->yBottom)) * 0.5;
        if (rules.separatesGap(join.gapLo, join.gapHi, mid, mid)) {
            parted[join.run].push_back(&join);
        }
    }
    if (parted.empty()) {
        return nullptr;
    }

    auto* result = new QVArray(static_cast<long>(runs->count() + long(joins.size())));
    const int64_t count = runs->count();
    for (int64_t i = 0; i < count; ++i) {
        QVObject* object = runs->objectAtIndexAs<QVObject>(i);
        QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(runs, i);
        const auto found = run ? parted.find(run) : parted.end();
        if (found == parted.end()) {
            result->addObject(object);
            continue;
        }
        const char* bytes = static_cast<const char*>(*run->text);
        const long length = bytes ? run->text->byteLength() : 0;
        long from = 0;
        double left = run->xLeft;
        for (const Join* join : found->second) {
            const long end = join->blank ? join->offset - 1 : join->offset;
            // A join the text no longer matches (it cannot, the text only grows) parts nothing.
            if (end < from || join->offset > length) {
                continue;
            }
            if (end > from) {
                QVExcelRunText* piece = newPiece(run, bytes, from, end, left, join->gapLo);
                result->addObject(piece);
                piece->release();
            }
            from = join->offset;
            left = join->gapHi;
        }
        if (length > from) {
            QVExcelRunText* last = newPiece(run, bytes, from, length, left, run->xRight);
            result->addObject(last);
            last->release();
        }
    }
    return result;
}
