#pragma once
// The layout operations on text runs that the page model's runs (QVDocxRunText) and the
// text-to-DOCX tool's runs (QVText2DocxRunText) share: duplicate and blank tests, a blank
// appended behind, the finders and groupings over arrays of runs, and the collector of the runs
// that read as one piece of text of a text box. Written once here, over the few fields the two
// classes name differently.
//
// A run class Run takes part through a specialisation of QVRunTextFields<Run> giving:
//   static QVPDFCTMInfo& geometry(Run*)           the glyph box
//   static QVString* text(Run*)                   never null
//   static float& initialSpaceWidth(Run*)         the space width before standardisation
//   static bool startsWithWhitespace(Run*), endsWithWhitespace(Run*)
//   static int64_t textScanIndex(Run*); static void setTextScan(Run*, int64_t index)
//                                                 (index, and a length of 1)
//   static Run* splitBlankBehind(Run*)            the run's own blank split (owned result)
// and the members both classes have: textWidth, spaceWidth, insideSpacing, outsideSpacing,
// rProperty, pdfScanIndex, isAnnotation, pdfAnnotationIndex, setRunText(QVString*).
//
// Arrays hold runs of one class; elements of another class are passed over. Results that are
// arrays are new (one reference for the caller) and retain their runs; a run answered alone is
// borrowed. Geometry that is not finite (NaN, infinite) only makes comparisons false: no value
// is ever converted to an integer.
#include <cmath>
#include <cstdint>

#include "docx/writers/properties/QVDocxCompare.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVTransform.h"
#include "foundation/text/QVString.h"

// Runs drawn this close to each other's left edge count as the same run drawn twice.
inline constexpr float kQVRunTextDuplicateLeftTolerance = 1.5f;
// Baselines closer than this share a line (duplicates may be this far apart and no farther).
inline constexpr float kQVRunTextSameBaselineTolerance = 1.0f;

template <class Run> struct QVRunTextFields;

template <class Run> class QVRunTextLayout {
    using F = QVRunTextFields<Run>;

public:
    // Same text, left edges within 1.5, baselines within 1, equal run properties.
    static bool isDuplicate(Run* run, Run* other)
    {
        if (run == nullptr || other == nullptr || F::text(run) == nullptr ||
            F::text(other) == nullptr || !F::text(run)->isEqualToString(F::text(other))) {
            return false;
        }
        const QVPDFCTMInfo& a = F::geometry(run);
        const QVPDFCTMInfo& b = F::geometry(other);
        return std::fabs(a.xLeft - b.xLeft) <= kQVRunTextDuplicateLeftTolerance &&
               std::fabs(a.yBase - b.yBase) <= kQVRunTextSameBaselineTolerance &&
               IsEqualRPr(run->rProperty, other->rProperty);
    }

    // Non-empty text of white space only, neither underlined nor struck through (an underlined
    // blank is visible).
    static bool isBlank(Run* run)
    {
        if (run == nullptr || run->rProperty.underline != 0 || run->rProperty.strike > 0) {
            return false;
        }
        QVString* text = F::text(run);
        return text != nullptr && text->isOnlyWhitespace();
    }

    // Appends one blank; the run widens by one space and the blank's share of the spacing
    // between characters. Returns spaceWidth.
    static float addBlankSpaceTextBehind(Run* run)
    {
        QVString* text = F::text(run);
        const int64_t length = text != nullptr ? text->length() : 0;
        const float share = length > 0 ? run->insideSpacing / static_cast<float>(length) : 0.0f;
        run->insideSpacing += share;
        auto* longer = text != nullptr ? new QVString(text) : new QVString();
        longer->appendChar(' ');
        run->setRunText(longer);
        longer->release();
        run->textWidth += run->spaceWidth;
        F::geometry(run) = QVPDFCTMInfo_AddSpaceBehind(F::geometry(run), share + run->spaceWidth);
        return run->spaceWidth;
    }

    // A y two run heights below the run's top, plus one.
    static float doubleBottomLine(Run* run)
    {
        const QVRect& frame = F::geometry(run).frame;
        return frame.origin.y + 2.0f * frame.size.height + 1.0f;
    }

    // Three-way comparison of the runs' scan indices, for the array sort.
    static int compareScanIndex(const void* a, const void* b)
    {
        const Run* left = dynamic_cast<const Run*>(*static_cast<QVObject* const*>(a));
        const Run* right = dynamic_cast<const Run*>(*static_cast<QVObject* const*>(b));
        const int64_t x = left != nullptr ? static_cast<int64_t>(left->pdfScanIndex) : 0;
        const int64_t y = right != nullptr ? static_cast<int64_t>(right->pdfScanIndex) : 0;
        return x < y ? -1 : x > y ? 1 : 0;
    }

    // Sorts the runs in place by scan index, then numbers their text order 0, 1, 2 ...
    static void updateTextScanIndex(QVArray* runs)
    {
        if (runs == nullptr) {
            return;
        }
        // Usually already in order (the page renumbers after each filter); the sort keeps
        // equal keys where they stand, so skipping it then changes nothing.
        bool ordered = true;
        for (int64_t i = 1; ordered && i < runs->count(); ++i) {
            QVObject* pair[2] = {runs->objectAtIndex(static_cast<long>(i - 1)),
                                 runs->objectAtIndex(static_cast<long>(i))};
            ordered = compareScanIndex(&pair[0], &pair[1]) <= 0;
        }
        if (!ordered) {
            runs->sortUsingComparator(compareScanIndex);
        }
        for (int64_t i = 0; i < runs->count(); ++i) {
            if (Run* run = at(runs, i)) {
                F::setTextScan(run, i);
            }
        }
    }

    // The union of the frames, from the first; the zero rectangle for null or empty.
    static QVRect frameOf(QVArray* runs)
    {
        QVRect frame = QVRectZero;
        bool first = true;
        for (int64_t i = 0; runs != nullptr && i < runs->count(); ++i) {
            if (Run* run = at(runs, i)) {
                frame = first ? F::geometry(run).frame : QVRectUnion(frame, F::geometry(run).frame);
                first = false;
            }
        }
        return frame;
    }

    // The run reaching lowest by doubleBottomLine (the earlier of equals); with fewer than two
    // elements the first (null when empty).
    static Run* findBottomAfter(QVArray* runs)
    {
        if (runs == nullptr || runs->count() == 0) {
            return nullptr;
        }
        if (runs->count() < 2) {
            return at(runs, 0);
        }
        Run* best = nullptr;
        float bestBottom = 0.0f;
        for (int64_t i = 0; i < runs->count(); ++i) {
            Run* run = at(runs, i);
            if (run == nullptr) {
                continue;
            }
            const float bottom = doubleBottomLine(run);
            if (best == nullptr || bottom > bestBottom) {
                best = run;
                bestBottom = bottom;
            }
        }
        return best;
    }

    // The run with the highest baseline (smallest yBase, the earlier of equals); null for null
    // or empty.
    static Run* findMinBaseLine(QVArray* runs)
    {
        Run* best = nullptr;
        for (int64_t i = 0; runs != nullptr && i < runs->count(); ++i) {
            Run* run = at(runs, i);
            if (run != nullptr &&
                (best == nullptr || F::geometry(run).yBase < F::geometry(best).yBase)) {
                best = run;
            }
        }
        return best;
    }

    // The first run and every later one whose baseline is within 1 of its; null for null or
    // empty.
    static QVArray* collectSameBaseLine(QVArray* runs)
    {
        return collectWithFirst(runs, [](Run* first, Run* run) {
            return std::fabs(F::geometry(run).yBase - F::geometry(first).yBase) <
                   kQVRunTextSameBaselineTolerance;
        });
    }

    // The first run (whatever its flag) and every later annotation run of the same annotation;
    // null for null or empty.
    static QVArray* findSameAnnotation(QVArray* runs)
    {
        return collectWithFirst(runs, [](Run* first, Run* run) {
            return run->isAnnotation && run->pdfAnnotationIndex == first->pdfAnnotationIndex;
        });
    }

    // Empties runs into groups of findSameAnnotation, in the order of their first runs; a new
    // array of new arrays (empty for null).
    static QVArray* groupSameAnnotation(QVArray* runs)
    {
        auto* groups = new QVArray();
        while (runs != nullptr && runs->count() > 0) {
            QVArray* group = findSameAnnotation(runs);
            if (group == nullptr || group->count() == 0) {
                // Only elements of another class are left: they form no group.
                if (group != nullptr) {
                    group->release();
                }
                runs->removeAllObjects();
                break;
            }
            runs->removeObjectsInArray(group);
            groups->addObject(group);
            group->release();
        }
        return groups;
    }

    // The leading runs that read as one piece of text of a text box, walked pair by pair; the
    // gaps they keep become outside spacing, a gap of about one space becomes a blank. Stops at
    // a large overlap, a gap that needs a tab, or a line that does not follow in text order.
    // Null for null or empty.
    static QVArray* collectTextBox(QVArray* runs)
    {
        if (runs == nullptr || runs->count() == 0) {
            return nullptr;
        }
        auto* result = new QVArray();
        Run* left = at(runs, 0);
        if (left == nullptr) {
            return result;
        }
        result->addObject(left);
        for (int64_t i = 1; i < runs->count(); ++i) {
            Run* right = at(runs, i);
            if (right == nullptr || !joinTextBoxPair(left, right, result)) {
                break;
            }
            result->addObject(right);
            left = right;
        }
        return result;
    }

private:
    static Run* at(QVArray* runs, int64_t i) { return runs->objectAtIndexAs<Run>(i); }

    template <class Keep> static QVArray* collectWithFirst(QVArray* runs, Keep keep)
    {
        if (runs == nullptr || runs->count() == 0) {
            return nullptr;
        }
        auto* result = new QVArray();
        Run* first = nullptr;
        for (int64_t i = 0; i < runs->count(); ++i) {
            Run* run = at(runs, i);
            if (run == nullptr) {
                continue;
            }
            if (first == nullptr) {
                first = run;
                result->addObject(run);
            } else if (keep(first, run)) {
                result->addObject(run);
            }
        }
        return result;
    }

    // Whether right continues left's text; adjusts their spacings (and may append a blank run
    // to result) when it does.
    static bool joinTextBoxPair(Run* left, Run* right, QVArray* result)
    {
        const QVPDFCTMInfo& l = F::geometry(left);
        const QVPDFCTMInfo& r = F::geometry(right);
        const float dx = r.xLeft - l.xRight;
        const float dy = std::fabs(r.yBase - l.yBase);
        const float leftSpace = F::initialSpaceWidth(left);
        if (!(dy < kQVRunTextSameBaselineTolerance)) {
            // A following line of the same box: close below, next in text order, not indented.
            return dy < 1.5f * l.fontSize.width &&
                   F::textScanIndex(right) == F::textScanIndex(left) + 1 && dx < 1.5f * leftSpace;
        }
        const float t = dx + 0.1f;
        const bool inside =
            dx < left->insideSpacing && t < leftSpace && t < F::initialSpaceWidth(right);
        if (dx < -0.75f * left->textWidth) {
            return false;
        }
        if (dx < std::fmax(leftSpace / 3.0f, 1.0f)) {
            left->outsideSpacing += dx * 0.5f;
            right->outsideSpacing += dx * 0.5f;
            return true;
        }
        if (F::text(left)->length() == 1 && dx < leftSpace * 0.5f) {
            left->outsideSpacing += dx;
            return true;
        }
        if (!(dx < leftSpace * 1.5f)) {
            return false;
        }
        if (inside || F::endsWithWhitespace(left) || F::startsWithWhitespace(right)) {
            left->outsideSpacing += dx;
            return true;
        }
        // About one space with no blank on either side: the text needs one.
        if (Run* blank = F::splitBlankBehind(left)) {
            blank->outsideSpacing += dx - blank->textWidth;
            result->addObject(blank);
            blank->release();
        } else {
            const float added = addBlankSpaceTextBehind(left);
            left->outsideSpacing += dx - added;
        }
        return true;
    }
};
