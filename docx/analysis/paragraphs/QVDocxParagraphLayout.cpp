// The paragraph's layout: write lines from its text lines (gaps become character spacing,
// blanks or tabs), exact spacing from the room it was given, blank paragraphs that fill a
// height, and drawings anchored in it.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "converter/base/parsers/QVWordGap.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunTab.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/tables/drawings/QVDocxRunPict.h"
#include "docx/writers/pictures/QVDocxRunPictInfo.h"
#include "docx/writers/properties/QVDocxCompare.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUnicodeTables.h"

namespace {

// Overprinted runs: the right run starts this many of the left frame's heights, or this share
// of either run's text width, before the left run ends.
constexpr float kOverlapHeights = 2.0f;
constexpr float kOverlapTextShare = 0.75f;
// A run narrower than this after the overlap is almost covered by the other.
constexpr float kAlmostCovered = 2.0f;
// A run this much taller than the other keeps its place in an overprint.
constexpr float kTallerRatio = 1.3f;
// A paragraph's grid of line spacings is this fine compared with its first line's height.
constexpr float kLineGridDivisor = 12.0f;
// Blank paragraphs: at least this line; a height within this of one line is one paragraph;
// spacing before below this is left over instead.
constexpr float kBlankDefaultLine = 12.0f;
constexpr float kBlankOneLineMargin = 8.0f;
constexpr float kBlankMinBefore = 1.0f;
// Width of the content frame of a blank paragraph (it has no text to measure).
constexpr float kBlankFrameWidth = 2.0f;

const auto linesOf = QVArrayObjectsAs<QVDocxRunTextLine>;

// A null run or a run without text counts as 0, so callers can pass neighbours that may not exist.
// The length is the string's own count, not the byteLength that the text views are built with.
int64_t lengthOf(QVDocxRunText* run)
{
    return run != nullptr && run->Text != nullptr ? run->Text->length() : 0;
}

// The room between two letters of the run beyond their widths.
float letterSpacing(QVDocxRunText* run)
{
    const int64_t length = lengthOf(run);
    // insideSpacing is the total for the run, and n letters have n - 1 gaps: 5 letters with a
    // total of 2 give 0.5. A run of one letter or none has no inner gap to divide by and gives
    // back its total.
    return length > 1 ? run->insideSpacing / static_cast<float>(length - 1) : run->insideSpacing;
}

float frameHeight(QVDocxRunText* run)
{
    return run->ctmInfo.frame.size.height;
}

float frameWidth(QVDocxRunText* run)
{
    return run->ctmInfo.frame.size.width;
}

// What the word gap rule reads of a run: its text, the blank its font had on the page, the
// room between its letters and its em.
QVWordGapSide sideOf(QVDocxRunText* run)
{
    // The view in side.text points into the run's string, so a side must be used before that run's
    // text is changed. A run without characters keeps the default text.
    QVWordGapSide side;
    if (run->Text != nullptr && QVString::CharsOf(run->Text) != nullptr) {
        side.text = std::string_view(QVString::CharsOf(run->Text),
                                     static_cast<size_t>(run->Text->byteLength()));
    }
    side.blankWidth = run->initialSpaceWidth;
    side.letterSpacing = letterSpacing(run);
    side.emWidth = run->ctmInfo.fontSize.width;
    side.symbolFont = run->isSymbolFontName();
    return side;
}

void append(std::string& text, QVDocxRunText* run)
{
    const char* chars = run->Text != nullptr ? QVString::CharsOf(run->Text) : nullptr;
    // Null text adds nothing, which lets the caller append without checking the run first.
    if (chars != nullptr) {
        text += chars;
    }
}

// --- Words broken at a line end ---

constexpr unicode_t kHyphenMinus = 0x2D;
constexpr unicode_t kHyphen = 0x2010;
constexpr unicode_t kSoftHyphen = 0xAD;

bool isBlankByte(char c)
{
    // Looks at one byte of UTF-8 text. The bytes of a multi-byte character are 0x80 or above, so
    // they can't be mistaken for a blank; a no-break space therefore counts as an ordinary
    // character.
    return c == ' ' || c == '\t';
}

// A borrowed view, empty when the run has no characters. It must not be used after setRunTextChars
// has replaced the run's text.
std::string_view textOf(QVDocxRunText* run)
{
    const char* chars = run->Text != nullptr ? QVString::CharsOf(run->Text) : nullptr;
    return chars != nullptr ? std::string_view(chars, static_cast<size_t>(run->Text->byteLength()))
                            : std::string_view();
}

// The code point that ends text[0, end) and where it starts; 0 for an empty text.
unicode_t lastCodePoint(std::string_view text, size_t end, size_t* start)
{
    size_t i = end;
    // Steps back over UTF-8 continuation bytes (binary 10xxxxxx) and then onto the lead byte. For
    // U+2010, stored as E2 80 90 with end 3, i goes 3, 2, 1 and then 0, where the read starts.
    while (i > 0 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) {
        --i;
    }
    if (i > 0) {
        --i;
    }
    *start = i;
    unicode_t cp = 0;
    return end > i && codepoint_read(text.data() + i, end - i, &cp) > 0 ? cp : 0;
}

unicode_t firstCodePoint(std::string_view text)
{
    unicode_t cp = 0;
    return !text.empty() && codepoint_read(text.data(), text.size(), &cp) > 0 ? cp : 0;
}

bool isLetter(unicode_t cp)
{
    // The category is tested as a bit mask, so one test covers the letter categories that the mask
    // joins.
    return (codepoint_category(cp) & UnicodeCategoryLetter) != 0;
}

bool isDigitOrLetter(unicode_t cp)
{
    return (codepoint_category(cp) & (UnicodeCategoryLetter | UnicodeCategoryNumber)) != 0;
}

// Takes the text from byte `from` on off the run, with the room it took: a blank its blank
// width, another character its share of the text width, each its share of the spacing between
// letters; the glyph box narrows by as much.
void dropTail(QVDocxRunText* run, size_t from)
{
    const std::string_view text = textOf(run);
    // Nothing lies past the end, so a cut at the text's size leaves the text and its measures
    // untouched.
    if (from >= text.size()) {
        return;
    }
    const std::string_view tail = text.substr(from);
    const int64_t length = lengthOf(run);
    int64_t blanks = 0;
    int64_t others = 0;
    // Counts characters, not bytes: a continuation byte is skipped, so a two-byte soft hyphen adds
    // one to others.
    for (char c : tail) {
        if (isBlankByte(c)) {
            ++blanks;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++others;
        }
    }
    // With the whole text gone the measures are set to 0 outright, not computed from shares that
    // need not add up to the full width. The left edge stays, and the run stays in its line as an
    // empty run.
    if (from == 0) {
        run->textWidth = 0.0f;
        run->insideSpacing = 0.0f;
        run->ctmInfo.frame.size.width = 0.0f;
        run->ctmInfo.xRight = run->ctmInfo.xLeft;
        run->setRunTextChars("");
        return;
    }
    // Shares are averages over the length before the cut. For "ever-" with textWidth 25 and
    // insideSpacing 1, a share is 5 and 0.2, so dropping the hyphen narrows the frame by 5.2.
    const float perLetter = length > 0 ? run->textWidth / static_cast<float>(length) : 0.0f;
    const float perSpacing = length > 0 ? run->insideSpacing / static_cast<float>(length) : 0.0f;
    // Capped at the run's text width, because spaceWidth and the average letter width are separate
    // measures and their sum could otherwise push textWidth below 0.
    const float letters = std::fmin(run->textWidth, static_cast<float>(blanks) * run->spaceWidth +
                                                        static_cast<float>(others) * perLetter);
    const float spacing = static_cast<float>(blanks + others) * perSpacing;
    run->textWidth -= letters;
    run->insideSpacing -= spacing;
    QVRect& frame = run->ctmInfo.frame;
    frame.size.width = std::fmax(0.0f, frame.size.width - (letters + spacing));
    run->ctmInfo.xRight = run->ctmInfo.xLeft + frame.size.width;
    // The kept part is copied into a string first, since the view points into the very text that
    // is being replaced.
    run->setRunTextChars(std::string(text.substr(0, from)).c_str());
}

// Where a paragraph's line ends in a hyphen that broke a word, the word is joined again: a soft
// hyphen goes always; a hyphen after a letter goes when the next line goes on with a lower-case
// letter (as text extraction reads "ev-" "ery"); a hyphen after a letter or digit before a
// capital, a digit or another letter stays, as part of the word ("X-" "Ray", "64-" "bit"). In
// each case the blank the lines were joined with goes. Anything else is left as it is.
void joinBrokenWord(QVDocxRunTextLine* upper, QVDocxRunTextLine* lower)
{
    QVArray* runs = upper->runTextArray;
    QVDocxRunText* next = lower->runTextArray->objectAtIndexAs<QVDocxRunText>(0);
    if (runs == nullptr || next == nullptr) {
        return;
    }
    const unicode_t first = firstCodePoint(textOf(next));
    // A line that starts with a blank, or whose first run has no readable character, doesn't go on
    // with a word, so the upper line stays as it is.
    if (first == 0 || (first < 0x80 && isBlankByte(static_cast<char>(first)))) {
        return;
    }
    // The last run holding more than blanks, and the blank runs after it.
    int64_t k = runs->count() - 1;
    // Runs of blanks met on the way back from the line's end are only collected here. They are
    // emptied after the hyphen rule has decided to join, so an early return changes nothing.
    std::vector<QVDocxRunText*> blankRuns;
    QVDocxRunText* broken = nullptr;
    for (; k >= 0; --k) {
        auto* run = runs->objectAtIndexAs<QVDocxRunText>(k);
        // Something other than a text run at the line's end stands between the hyphen and the next
        // line, so no word is joined across it.
        if (run == nullptr) {
            return;
        }
        const std::string_view text = textOf(run);
        if (text.find_first_not_of(" \t") != std::string_view::npos) {
            broken = run;
            break;
        }
        blankRuns.push_back(run);
    }
    if (broken == nullptr) {
        return;
    }
    const std::string_view text = textOf(broken);
    size_t end = text.size();
    // Moves end in front of the blanks that follow the hyphen inside the same run, so that "ev- "
    // is read like "ev-".
    while (end > 0 && isBlankByte(text[end - 1])) {
        --end;
    }
    size_t hyphenAt = 0;
    const unicode_t last = lastCodePoint(text, end, &hyphenAt);
    // By default the cut falls after the hyphen: trailing blanks go and the hyphen stays. The
    // cases below move it before the hyphen when that has to go too.
    size_t cut = end;
    if (last == kSoftHyphen) {
        cut = hyphenAt;
    } else if (last == kHyphenMinus || last == kHyphen) {
        // The character before the hyphen, in this run or the one before it.
        size_t unused = 0;
        // Stays 0 when no character precedes the hyphen. That counts as neither letter nor digit,
        // so a line holding just a dash isn't joined to the next one.
        unicode_t before = 0;
        if (hyphenAt > 0) {
            before = lastCodePoint(text, hyphenAt, &unused);
        } else if (auto* previous =
                       k >= 1 ? runs->objectAtIndexAs<QVDocxRunText>(k - 1) : nullptr) {
            const std::string_view previousText = textOf(previous);
            before = lastCodePoint(previousText, previousText.size(), &unused);
        }
        // "exam-" before "ple" cuts at byte 4 and leaves "exam". "X-" before "Ray" fails this test
        // but passes the next one, so its hyphen stays and just the blanks after it are dropped. A
        // dash before a bracket or quote returns unchanged.
        if (isLetter(before) && QVWordGapIsLowercaseLetter(first)) {
            cut = hyphenAt;
        } else if (!isDigitOrLetter(before) || !isDigitOrLetter(first)) {
            return;
        }
    } else {
        return;
    }
    // From here on the views text and broken's old characters are no longer valid, since dropTail
    // replaces the string.
    dropTail(broken, cut);
    for (QVDocxRunText* blank : blankRuns) {
        dropTail(blank, 0);
    }
    // Texts and widths of the runs have changed, so the line's own data is brought up to date from
    // them.
    upper->updateLineInfo(runs);
}

// Halves away from zero.
float roundHalfAway(float v)
{
    return std::round(v);
}

} // namespace

QVDocxParagraph::QVDocxParagraph(QVArray* lines, float before, float height, float after,
                                 QVRect columnFrame, QVDocx_PPr_JC jc, const QVDocx_SectPr& sectPr)
    : QVDocxParagraph()
{
    sectProperty = sectPr;
    sectProperty.present = 0;
    isColumnBreak = false;
    // The delegated constructor has already made an empty array, which is released before the copy
    // takes its place. Copying means later insertions into the caller's array don't reach this
    // paragraph; the line objects themselves are shared.
    QVReleaseAndClear(runTextLineArray);
    runTextLineArray = lines != nullptr ? new QVArray(lines) : new QVArray();
    // Order matters from here. The write lines must exist before resolvePProperty, which returns
    // early without them. That call also reads the room and the column's x set below, and
    // updateContentFrame comes last so that it sees the runs as merged, split and shortened here.
    convertToWriteRunArray(runTextLineArray);
    yBefore = before;
    yHeight = height;
    yAfter = after;
    columnFrameA = columnFrame;
    pProperty.justification = jc;
    resolvePProperty();
    updateContentFrame();
}

void QVDocxParagraph::convertToWriteRunArray(QVArray* lines)
{
    writeRunGroupArray->removeAllObjects();
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    for (QVDocxRunTextLine* line : all) {
        for (int64_t i = 0; i < line->runTextArray->count(); ++i) {
            if (auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(i)) {
                // The spacing is built up with += further down, so it starts from 0; a second
                // conversion would otherwise add to the result of the first.
                run->outsideSpacing = 0.0f;
            }
        }
    }
    const bool severalLines = all.size() >= 2;
    // Runs before the write lines are built, because the gap rule and paragraphText read the runs'
    // texts, and the gaps use the right edges that dropTail moves.
    for (size_t i = 1; i < all.size(); ++i) {
        joinBrokenWord(all[i - 1], all[i]);
    }
    std::string paragraph;
    for (QVDocxRunTextLine* line : all) {
        QVArray* runs = line->runTextArray;
        auto* write = new QVArray();
        auto* left = runs->objectAtIndexAs<QVDocxRunText>(0);
        // A line that doesn't start with a text run still gets an empty write line, so the write
        // lines stay index for index with the text lines.
        if (left == nullptr) {
            writeRunGroupArray->addObject(write);
            write->release();
            continue;
        }
        std::string text;
        append(text, left);
        write->addObject(left);
        left->outsideSpacing += left->insideSpacing;
        for (int64_t j = 1; j < runs->count(); ++j) {
            auto* right = runs->objectAtIndexAs<QVDocxRunText>(j);
            // Runs of other types are passed over and left stays put, so the next gap is measured
            // between text runs.
            if (right == nullptr) {
                continue;
            }
            // Positive for room between the two runs, negative for an overlap: a left run ending
            // at 100 and a right one starting at 94 give -6.
            const float gap = right->ctmInfo.xLeft - left->ctmInfo.xRight;
            right->outsideSpacing += right->insideSpacing;
            // One of the three limits is enough. With a left frame 10 high and 40 wide text, and a
            // right text 8 wide, the limits are -20, -30 and -6, so a gap of -7 already counts as
            // overprint.
            if (gap < -kOverlapHeights * frameHeight(left) ||
                gap < -kOverlapTextShare * left->textWidth ||
                gap < -kOverlapTextShare * right->textWidth) {
                append(text, right);
                if (IsEqualRPr(left->rProperty, right->rProperty)) {
                    auto* previous = j >= 2 ? runs->objectAtIndexAs<QVDocxRunText>(j - 2) : nullptr;
                    // Both neighbours are looked up before the merge, since removing the right run
                    // shifts the indexes after it.
                    auto* next = runs->objectAtIndexAs<QVDocxRunText>(j + 1);
                    auto* pair = QVArray::NewArrayWithObjects(left, right);
                    QVDocxRunTextLine::MergeLeft2RightRunTextArray(pair, false);
                    pair->release();
                    // The folded run leaves the line: it now lives in the left run.
                    runs->removeObjectAtIndex(static_cast<long>(j), false);
                    // The next run has moved into the freed index; stepping back lets the loop's
                    // increment land on it instead of skipping it.
                    --j;
                    if (previous == nullptr) {
                        left->outsideSpacing += gap;
                    } else {
                        // Spread the overlap over the runs that have characters; with none,
                        // the merged run takes it all.
                        const int64_t total = lengthOf(previous) + lengthOf(left) + lengthOf(next);
                        if (total > 0) {
                            // The share is per character. With lengths 4, 6 and 10 and a gap of
                            // -10 it is -0.5, so the three runs take -2, -3 and -5. A missing next
                            // run has length 0 and takes nothing.
                            const float share = gap / static_cast<float>(total);
                            for (QVDocxRunText* run : {previous, left, next}) {
                                if (run != nullptr) {
                                    run->outsideSpacing +=
                                        static_cast<float>(lengthOf(run)) * share;
                                }
                            }
                        } else {
                            left->outsideSpacing += gap;
                        }
                    }
                    continue;
                }
                // Width plus the negative gap is what still shows of a run: 9 wide with a gap of
                // -8 leaves 1, which is below the limit of 2.
                if (frameWidth(left) + gap < kAlmostCovered ||
                    frameWidth(right) + gap < kAlmostCovered) {
                    // The taller (or else the wider) run keeps the place; the covered one
                    // is written with spacing that takes the overlap back.
                    const bool rightLeads =
                        !(frameHeight(left) > kTallerRatio * frameHeight(right)) &&
                        (frameHeight(right) > kTallerRatio * frameHeight(left) ||
                         frameWidth(right) > frameWidth(left));
                    if (!rightLeads) {
                        // The step back is limited to the width of the covered run: a gap of -30
                        // over a right run 12 wide gives -12. left isn't moved on, so the next gap
                        // is still measured from the run that keeps the place.
                        left->outsideSpacing += std::fmax(gap, -frameWidth(right));
                        write->addObject(right);
                        continue;
                    }
                    right->outsideSpacing += std::fmax(gap, -frameWidth(left));
                } else {
                    // Enough of both runs shows, so they keep their order and the right one takes
                    // the overlap as negative spacing.
                    right->outsideSpacing += gap;
                }
                write->addObject(right);
                left = right;
                continue;
            }
            switch (QVWordGapOf(gap, sideOf(left), sideOf(right), severalLines)) {
            // The small remainder is split evenly over both runs, and the text gets no separator.
            case QVWordGapKind::Touching:
                append(text, right);
                left->outsideSpacing += gap / 2.0f;
                right->outsideSpacing += gap / 2.0f;
                break;
            case QVWordGapKind::Joined:
                append(text, right);
                // Still one word, but the room between the runs is real, so the left run carries
                // the whole gap as spacing.
                left->outsideSpacing += gap;
                break;
            case QVWordGapKind::Blank: {
                text += " ";
                append(text, right);
                bool moved = false;
                // Where blanks can be split off the end of the left run, they become a run of
                // their own that takes the gap. The letters before them then keep their spacing.
                if (QVDocxRunText* blank = left->splitBankSpaceRunTextBehind(&moved)) {
                    // The blank covers its own width and spacing makes up the rest: a gap of 10
                    // with a blank 3 wide gives 7. As 3 * 3 is below 10, one unit is taken off
                    // again, leaving 6.
                    blank->outsideSpacing += gap - blank->textWidth;
                    if (3.0f * blank->textWidth < gap) {
                        blank->outsideSpacing -= 1.0f;
                    }
                    runs->insertObjectAtIndex(static_cast<long>(j), blank);
                    // The blank now sits at index j and right has moved to j + 1. Without this
                    // step the next round would meet right again and write it twice.
                    ++j;
                    write->addObject(blank);
                    blank->release();
                } else {
                    // No blank run to split off, so one is added to the left run's own text. The
                    // returned width is taken from the gap: a gap of 5 with 2 added leaves 3 as
                    // spacing.
                    const float added = left->addBlankSpaceTextBehind();
                    left->outsideSpacing += gap - added;
                    if (gap > 3.0f * left->initialSpaceWidth) {
                        left->outsideSpacing -= 1.0f;
                    }
                }
                break;
            }
            case QVWordGapKind::Wide: {
                // A wide gap in a one-line paragraph: a tab.
                text += "\t";
                append(text, right);
                // The tab stands for the gap, so no spacing is added to either run. It goes into
                // the write line only, not into the text line, and takes the left run's properties
                // so it is written in the same style.
                QVDocxRunTab* tab = QVDocxRunTab::RunTapWithTabPostion(right->ctmInfo.xLeft, gap);
                tab->rProperty = left->rProperty;
                write->addObject(tab);
                tab->release();
                break;
            }
            }
            write->addObject(right);
            left = right;
        }
        writeRunGroupArray->addObject(write);
        write->release();
        // Lines are joined with nothing between them. A blank between two lines comes from the
        // runs' own text, which is why joinBrokenWord has to remove it.
        paragraph += text;
    }
    QVReleaseAndClear(paragraphText);
    paragraphText = new QVString(static_cast<long>(paragraph.size()), paragraph.c_str());
}

float QVDocxParagraph::averageSpacingLineWithRunTextLines()
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(runTextLineArray);
    if (all.empty()) {
        return 0.0f;
    }
    if (all.size() == 1) {
        return yHeight > 0.0f ? yHeight : all[0]->lineFrame.size.height;
    }
    float sum = 0.0f;
    for (size_t i = 1; i < all.size(); ++i) {
        // The steps cancel out to the last bottom minus the first: bottoms at 100, 114 and 130
        // give 30 over 2 steps, so 15.
        sum += QVRectGetMaxY(all[i]->lineFrame) - QVRectGetMaxY(all[i - 1]->lineFrame);
    }
    return sum / static_cast<float>(all.size() - 1);
}

float QVDocxParagraph::resolvePProperty()
{
    if (writeRunGroupArray->count() == 0) {
        return 0.0f;
    }
    QVDocxRunTextLine* first = firstRunTextLine();
    const int64_t lineCount = runTextLineArray->count();
    const float b = static_cast<float>(lineCount > 0 ? lineCount : 1);
    // The line count rounded up to an even number, at least 1: 3 lines give 4 and 4 lines give 4.
    // Line spacing is rounded to steps of 1/c, so 3 lines use quarters.
    const float c = static_cast<float>(std::max<int64_t>(1, (lineCount + 1) / 2 * 2));
    const float room = yBefore + yHeight;
    // Read before it is overwritten; the result of this method is the difference from it.
    const float previousLine = pProperty.lineSpacing;
    const float firstHeight = first != nullptr ? first->lineFrame.size.height : yHeight;
    std::strncpy(pProperty.lineRule, "exact", sizeof(pProperty.lineRule) - 1);
    pProperty.lineRule[sizeof(pProperty.lineRule) - 1] = '\0';
    if (writeRunGroupArray->count() >= 2) {
        const float grid = std::fmax(firstHeight / kLineGridDivisor, 1.0f);
        const float average = averageSpacingLineWithRunTextLines();
        // An average of 14.3 with c = 4 becomes round(57.2) / 4 = 14.25.
        float line = roundHalfAway(average * c) / c;
        // When the lines overrun the room by a full grid step or more, the spacing is rounded down
        // to fit. In a room of 40, 3 lines of 14.25 need 42.75, so the spacing becomes
        // floor(53.33) / 4 = 13.25 and the lines take 39.75.
        if (room - b * line <= -grid) {
            line = std::floor(room / b * c) / c;
        }
        const float d = line - firstHeight;
        // A line spacing above the first line's height already brings extra room with it, so that
        // much is taken off the space before, down to 0.
        float before = d > 0.0f ? std::fmax(yBefore - d, 0.0f) : yBefore;
        float rest = room - b * line - before;
        // An overrun smaller than the grid comes off the space before if that is large enough;
        // otherwise it is accepted and the spacing stays. Without this, a rounding remainder would
        // end up as a negative space before.
        if (rest > -grid && rest < 0.0f) {
            if (before >= -rest) {
                before += rest;
            }
            rest = 0.0f;
        }
        // Room that the lines don't use goes above the first line, so that space before plus the
        // lines add up to yBefore + yHeight.
        pProperty.spaceBefore = before + rest;
        pProperty.lineSpacing = line;
        pProperty.spaceAfter = yAfter;
    } else {
        auto* write = writeRunGroupArray->objectAtIndexAs<QVArray>(0);
        if (write == nullptr || write->count() == 0) {
            return 0.0f;
        }
        if (first != nullptr) {
            // Only a one-line paragraph gets its indent here: a line starting at x 90 in a column
            // at x 72 is indented by 18.
            pProperty.leftIndent = first->lineFrame.origin.x - columnFrameA.origin.x;
        }
        // Less than one unit of room can't hold the text line, so the paragraph collapses to a
        // line of 1 without space around it.
        if (room < 1.0f) {
            pProperty.spaceBefore = 0.0f;
            pProperty.lineSpacing = 1.0f;
            pProperty.spaceAfter = 0.0f;
        } else if (firstHeight > room) {
            // The text is taller than all the room down to its lower edge. The room is then used
            // as given, and the exact line rule keeps the line at yHeight.
            pProperty.spaceBefore = yBefore;
            pProperty.lineSpacing = yHeight;
            pProperty.spaceAfter = yAfter;
        } else {
            pProperty.lineSpacing = firstHeight;
            // What the height has beyond the text, negative when it is too small. A surplus goes
            // above the line: with yBefore 5, yHeight 20 and a text height of 14 the space before
            // becomes 11.
            float excess = yHeight - firstHeight;
            pProperty.spaceBefore = yBefore;
            if (excess > 0.0f) {
                pProperty.spaceBefore = yBefore + excess;
                pProperty.spaceAfter = yAfter;
            } else if (excess < 0.0f) {
                // A shortage is taken from the space after first and then from the space before,
                // so the total stays the same. With room 6, 10 and 1 and a text height of 14, 4
                // are missing: after gives 1, before gives 3, and 3 + 14 + 0 is again 17.
                if (yAfter > 0.0f) {
                    if (yAfter + excess >= 0.0f) {
                        pProperty.spaceAfter = yAfter + excess;
                        excess = 0.0f;
                    } else {
                        pProperty.spaceAfter = 0.0f;
                        excess += yAfter;
                    }
                }
                if (excess < 0.0f) {
                    if (yBefore + excess >= 0.0f) {
                        pProperty.spaceBefore = yBefore + excess;
                    } else {
                        pProperty.spaceBefore = 0.0f;
                        pProperty.lineSpacing = firstHeight + yBefore + excess;
                    }
                }
            } else {
                pProperty.spaceAfter = yAfter;
            }
        }
    }
    resolvedHeight = pProperty.lineSpacing - previousLine;
    auto* write = writeRunGroupArray->objectAtIndexAs<QVArray>(0);
    // The paragraph mark takes the properties of the last text run in the first write line. Tabs
    // and drawings at the end are passed over, and without a text run the mark keeps what it had.
    for (int64_t i = write != nullptr ? write->count() - 1 : -1; i >= 0; --i) {
        if (auto* run = write->objectAtIndexAs<QVDocxRunText>(i)) {
            rProperty = run->rProperty;
            break;
        }
    }
    return resolvedHeight;
}

void QVDocxParagraph::updateContentFrame()
{
    bool any = false;
    QVRect frame = QVRectZero;
    for (QVDocxRunTextLine* line : linesOf(runTextLineArray)) {
        for (int64_t i = 0; i < line->runTextArray->count(); ++i) {
            auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(i);
            if (run == nullptr) {
                continue;
            }
            // The run gets a pointer into this paragraph, not a copy. Later changes to pProperty
            // show through it, and it is valid only as long as the paragraph lives.
            run->paragraphProperty = &pProperty;
            // Runs without width, such as those emptied by joinBrokenWord, would otherwise stretch
            // the frame to wherever they stand.
            if (run->ctmInfo.frame.size.width > 0.0f) {
                frame = any ? QVRectUnion(frame, run->ctmInfo.frame) : run->ctmInfo.frame;
                any = true;
            }
        }
    }
    contentFrame = frame;
    QVReleaseAndClear(firstWord);
    // Set to a finished width of 0 before the early returns below, so that firstWordWidth never
    // measures a missing word.
    firstWordWidth_ = 0.0f;
    firstWordMeasured_ = true;
    QVDocxRunTextLine* first = firstRunTextLine();
    if (first == nullptr || first->lineText == nullptr) {
        return;
    }
    QVString* word = first->lineText->getFirstWord();
    if (word == nullptr) {
        return;
    }
    firstWord = word;
    auto* run = first->runTextArray->objectAtIndexAs<QVDocxRunText>(0);
    // Here the spacing is divided by the number of letters, not of gaps, with 1 as the smallest
    // divisor so that an empty run doesn't divide by 0.
    firstWordPerChar_ = run != nullptr ? run->insideSpacing /
                                             static_cast<float>(std::max<int64_t>(lengthOf(run), 1))
                                       : 0.0f;
    // The font as it stands now: the runs may change before the width is asked for.
    firstWordHasRun_ = run != nullptr;
    firstWordFont_.clear();
    if (run != nullptr) {
        const QVDocx_RPr& property = run->rProperty;
        // The length is bounded by the field's size, so a name that fills the field without a
        // terminator is still read correctly.
        firstWordFont_.assign(property.fontName,
                              strnlen(property.fontName, sizeof property.fontName));
        firstWordFontSize_ = property.fontSize;
    }
    firstWordMeasured_ = false;
}

float QVDocxParagraph::firstWordWidth()
{
    // The font service is asked once for each content frame update, and the result is kept.
    // Spacing is added per letter: a 5-letter word with 0.2 per letter is 1 wider than measured.
    if (!firstWordMeasured_) {
        const float measured =
            firstWordHasRun_
                ? QVDocxRunTextLine::TextWidthInFont(firstWordFont_.data(), firstWordFont_.size(),
                                                     firstWordFontSize_, firstWord)
                : 0.0f;
        firstWordWidth_ = measured + static_cast<float>(firstWord->length()) * firstWordPerChar_;
        firstWordMeasured_ = true;
    }
    return firstWordWidth_;
}

QVArray* QVDocxParagraph::BlankParagraphs(float height, float lineHeight, float leftIndent,
                                          float rightIndent, QVDocx_PPr_JC jc,
                                          const QVDocx_RPr& rPr, const QVDocx_SectPr& sectPr,
                                          float originY, QVRect frame)
{
    const float h0 = std::fmax(rPr.fontSize, lineHeight);
    // Rounded up to the next half: 11.2 becomes ceil(22.4) / 2 = 11.5. A result below 1 falls back
    // to the default line, which also keeps the division below from using 0.
    float h = std::ceil(2.0f * h0) / 2.0f;
    if (h < 1.0f) {
        h = kBlankDefaultLine;
    }
    // As many whole lines as fit, at least one. A height of 50 with lines of 11.5 gives 4
    // paragraphs and leaves 4 over.
    int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::floor(height / h)));
    float left = height - static_cast<float>(n) * h;
    float line = h;
    // Too little height for a second paragraph worth having: one paragraph takes it all as its
    // line, so nothing is left over.
    if (h0 + kBlankOneLineMargin > height) {
        n = 1;
        line = height;
        left = 0.0f;
    }
    float before = 0.0f;
    const float share = left / static_cast<float>(n);
    // A remainder of more than 1 per paragraph is spread evenly: height 56 with lines of 11.5
    // leaves 10, so each of the 4 gets 2.5 before it. Smaller shares stay in left and are handled
    // after the loop.
    if (share > kBlankMinBefore) {
        before = share;
        left = 0.0f;
    }
    auto* result = new QVArray();
    for (int64_t k = 0; k < n; ++k) {
        auto* paragraph = new QVDocxParagraph();
        paragraph->pProperty.spaceBefore = before;
        paragraph->pProperty.spaceAfter = 0.0f;
        paragraph->pProperty.lineSpacing = line;
        std::strncpy(paragraph->pProperty.lineRule, "exact",
                     sizeof(paragraph->pProperty.lineRule) - 1);
        paragraph->pProperty.firstLine = 0.0f;
        paragraph->pProperty.leftIndent = leftIndent;
        paragraph->pProperty.rightIndent = rightIndent;
        paragraph->pProperty.justification = jc;
        paragraph->rProperty = rPr;
        paragraph->sectProperty = sectPr;
        paragraph->columnFrameA = frame;
        paragraph->yBefore = before;
        paragraph->yHeight = line;
        paragraph->yAfter = 0.0f;
        // The frame starts below the paragraph's own space before. With 2.5 before and lines of
        // 11.5, the second paragraph (k = 1) starts at originY + 16.5.
        paragraph->contentFrame = QVRectMake(
            frame.origin.x + leftIndent, originY + static_cast<float>(k) * (before + line) + before,
            kBlankFrameWidth, line);
        result->addObject(paragraph);
        paragraph->release();
    }
    // The small remainder goes above the first paragraph, and the frames of all paragraphs move
    // down with it. With 4 left over from a height of 50, the first gets 4 before it and 4 + 4 *
    // 11.5 is 50 again.
    if (left > 0.0f) {
        for (int64_t k = 0; k < n; ++k) {
            auto* paragraph = result->objectAtIndexAs<QVDocxParagraph>(k);
            if (k == 0) {
                paragraph->pProperty.spaceBefore += left;
                paragraph->yBefore += left;
            }
            paragraph->contentFrame.origin.y += left;
        }
    } else if (left < 0.0f) {
        auto* last = result->objectAtIndexAs<QVDocxParagraph>(n - 1);
        last->pProperty.lineSpacing += left;
        last->contentFrame.size.height += left;
    }
    return result;
}

void QVDocxParagraph::insertFloatRunPict(QVDocxRunPict* pict)
{
    if (pict == nullptr) {
        return;
    }
    // A paragraph without write lines gets an empty one, so that there is a line at index 0 to put
    // the drawing in.
    if (writeRunGroupArray->count() == 0) {
        auto* line = new QVArray();
        writeRunGroupArray->addObject(line);
        line->release();
    }
    pict->anchorParagraph = this;
    // The top of the paragraph's room, not of its text. Both values depend on contentFrame, so the
    // frame must be up to date before a drawing is anchored.
    pict->anchorParagraphTop = contentFrame.origin.y - yBefore;
    QVDocxRunPictInfo* info = pict->getPictInfo();
    if (info == nullptr) {
        return;
    }
    // Relative to the text's frame: a drawing at x 120 in a paragraph whose content starts at x 72
    // gets an offset of 48.
    pict->anchorOffset = {info->displayX - contentFrame.origin.x,
                          info->displayY - contentFrame.origin.y};
    writeRunGroupArray->objectAtIndexAs<QVArray>(0)->insertObjectAtIndex(0, pict);
}

QVDocxParagraph* QVDocxParagraph::FirstParagraph(QVArray* objects)
{
    for (int64_t i = 0; objects != nullptr && i < objects->count(); ++i) {
        // The typed lookup gives null for objects of another class, so tables or drawings in front
        // are passed over.
        if (auto* paragraph = objects->objectAtIndexAs<QVDocxParagraph>(i)) {
            return paragraph;
        }
    }
    return nullptr;
}

QVDocxRunTextLine* QVDocxParagraph::firstRunTextLine()
{
    return runTextLineArray->objectAtIndexAs<QVDocxRunTextLine>(0);
}

float QVDocxParagraph::allTextWidthAtLine(int64_t i)
{
    auto* line = runTextLineArray->objectAtIndexAs<QVDocxRunTextLine>(i);
    float width = 0.0f;
    for (int64_t j = 0; line != nullptr && j < line->runTextArray->count(); ++j) {
        // Adds the text widths alone; spacing and the gaps between runs aren't part of the sum.
        if (auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(j)) {
            width += run->textWidth;
        }
    }
    return width;
}

float QVDocxParagraph::allTextWidth_FirstLine()
{
    return allTextWidthAtLine(0);
}

bool QVDocxParagraph::isHaveSameFontSizeParagraph(QVDocxParagraph* other)
{
    if (other == nullptr) {
        return false;
    }
    // Both arrays are new and are released at the end, so the search stops through the loop
    // conditions instead of returning from inside. Without text runs on either side the result is
    // false.
    QVArray* mine = collectAllRunTextArray();
    QVArray* theirs = other->collectAllRunTextArray();
    bool same = false;
    for (int64_t i = 0; i < mine->count() && !same; ++i) {
        for (int64_t j = 0; j < theirs->count() && !same; ++j) {
            // The limit itself doesn't match: 10 and 10.9 count as the same size, 10 and 11 don't.
            same = std::fabs(mine->objectAtIndexAs<QVDocxRunText>(i)->rProperty.fontSize -
                             theirs->objectAtIndexAs<QVDocxRunText>(j)->rProperty.fontSize) < 1.0f;
        }
    }
    mine->release();
    theirs->release();
    return same;
}

// Stores the room only. The written spacing in pProperty follows when resolvePProperty is run
// again.
void QVDocxParagraph::setYBefore(float before, float height, float after)
{
    yBefore = before;
    yHeight = height;
    yAfter = after;
}

// This setter and the two after it write the property directly and leave the room alone, so a
// later resolvePProperty may replace their values.
void QVDocxParagraph::setSpaceLineBefore(float value)
{
    pProperty.spaceBefore = value;
}

void QVDocxParagraph::setSpaceLine(float value)
{
    pProperty.lineSpacing = value;
}

void QVDocxParagraph::setSpaceLineAfter(float value)
{
    pProperty.spaceAfter = value;
}

void QVDocxParagraph::setBlankParagraphSpaceLine(float value)
{
    pProperty.lineSpacing = value;
    // The size only goes down: with a value of 5 a mark of 12 becomes 5, while a mark of 4 stays.
    if (rProperty.fontSize > value) {
        rProperty.fontSize = value;
    }
    contentFrame.size = {kBlankFrameWidth, value};
}

QVRect QVDocxParagraph::getParagraphFrame()
{
    // The height comes from the three room values, not from the content frame's own height. A
    // frame at y 100 with room 10, 20 and 5 gives y 90 and height 35.
    return QVRectMake(contentFrame.origin.x, contentFrame.origin.y - yBefore,
                      contentFrame.size.width, yBefore + yHeight + yAfter);
}

void QVDocxParagraph::resetRunTextTextSpacing()
{
    // The new array holds the same run objects as the lines, so the change reaches the paragraph;
    // releasing the array gives up only the list.
    QVArray* runs = collectAllRunTextArray();
    for (int64_t i = 0; i < runs->count(); ++i) {
        runs->objectAtIndexAs<QVDocxRunText>(i)->outsideSpacing = 0.0f;
    }
    runs->release();
}
