// The interpreter's life cycle, its operator loop and its state and resource stacks.
#include "pdf/scan/interpreter/Gfx.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/interpreter/GfxScannerConsumer.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// The operator counter wraps here; the periodic abort check runs every this many operators.
constexpr int kOpCounterWrap = 19999;
constexpr int kAbortCheckInterval = 10;

void printArgs(Object args[], int numArgs)
{
    for (int i = 0; i < numArgs; ++i) {
        std::printf(" ");
        args[i].print(stdout);
    }
}

} // namespace

Gfx::Gfx(PDFDoc* docA, int pageNumA, Dict* resDict, double hDPI, double vDPI, PDFRectangle* box,
         PDFRectangle* cropBox, int rotate, int (*abortCheckA)(void*), void* abortCheckDataA)
    : documentRef(docA), xrefTable(docA ? docA->getXRef() : nullptr),
      printCommands(globalParams && globalParams->getPrintCommands() ? 1 : 0),
      resourceStack(nullptr), opCounter(0), state(nullptr), pendingClip(clipNone),
      ignoreUndefDepth(0), formDepth(0), contentVisible(1), markedContentStack(nullptr),
      markedContentBase(0), runDepth(0), actualText(nullptr), textObjectCount(0), showTextCount(0),
      parser(nullptr), abortCheck(abortCheckA), abortCheckData(abortCheckDataA), pageNum(pageNumA),
      consumer(nullptr), scannerConsumer(nullptr), aborted(false), overPageLimit(false),
      contentRuns(0), runsInRepeatedForms(0), operatorsRun(0), textCodesShown(0),
      textStringsShown(0), textCostSpent(0), notedBudgets(0), openRepeats(0)
{
    try {
        resourceStack = new GfxResources(xrefTable, resDict, nullptr);
        PDFRectangle emptyBox;
        state = new GfxState(hDPI, vDPI, box ? box : &emptyBox, rotate, 1);
        state->countMemoryIn(&stateMemory);
        std::memcpy(baseMatrix, state->ctm, sizeof(baseMatrix));
        markedContentStack = new GList();
        scannerConsumer = new GfxScannerConsumer();
        if (cropBox) {
            // The page's crop clips everything but is not one of the content's own clips.
            state->moveTo(cropBox->x1, cropBox->y1);
            state->lineTo(cropBox->x2, cropBox->y1);
            state->lineTo(cropBox->x2, cropBox->y2);
            state->lineTo(cropBox->x1, cropBox->y2);
            state->closePath();
            state->clip();
            state->clearPath();
        }
    } catch (...) {
        delete state;
        delete resourceStack;
        delete markedContentStack;
        delete scannerConsumer;
        throw;
    }
}

Gfx::~Gfx()
{
    while (state->hasSaves()) {
        restoreState();
    }
    delete state;
    while (resourceStack) {
        popResources();
    }
    for (int i = 0; i < markedContentStack->getLength(); ++i) {
        delete static_cast<markedContentEntry*>(markedContentStack->get(i));
    }
    delete markedContentStack;
    delete actualText;
    delete scannerConsumer;
}

int Gfx::checkAbort()
{
    if (!aborted && abortCheck && (*abortCheck)(abortCheckData)) {
        aborted = true;
    }
    return aborted ? 1 : 0;
}

void Gfx::noteBudget(GfxPageBudget budget, const std::string& note)
{
    const unsigned bit = 1u << static_cast<unsigned>(budget);
    if ((notedBudgets & bit) != 0) {
        return;
    }
    notedBudgets |= bit;
    error(errSyntaxError, getPos(), "Page {0:d}: {1:s}", pageNum, note.c_str());
    GfxPageNotes::note(budget, note);
}

void Gfx::endPageOverLimit(GfxPageBudget budget, const std::string& done, const char* budgetName)
{
    // One budget ends the page; the others it would have met later are not told.
    if (!overPageLimit) {
        overPageLimit = true;
        noteBudget(budget, "stopped " + done + ", the page's " + budgetName +
                               "; the rest of the page is left out.");
    }
    aborted = true;
}

bool Gfx::countContentRun(OpenForm& self)
{
    if (contentRuns >= pageLimits.contentRuns) {
        endPageOverLimit(GfxPageBudget::contentRuns,
                         "after " + std::to_string(pageLimits.contentRuns) +
                             " forms and annotation appearances",
                         "budget of content runs");
        return false;
    }
    const bool insideRepeat = openRepeats > 0;
    if (insideRepeat && runsInRepeatedForms >= pageLimits.runsInRepeatedForms) {
        endPageOverLimit(GfxPageBudget::runsInRepeatedForms,
                         "after " + std::to_string(pageLimits.runsInRepeatedForms) +
                             " forms drawn inside forms drawn again",
                         "budget of repeated forms");
        return false;
    }
    ++contentRuns;
    if (insideRepeat) {
        ++runsInRepeatedForms;
    }
    self.repeat = !formsRun.insert({self.ref.num, self.ref.gen, self.str}).second;
    return true;
}

void Gfx::pushOpenForm(const OpenForm& self)
{
    openForms.push_back(self);
    if (self.repeat) {
        ++openRepeats;
    }
}

void Gfx::popOpenForm()
{
    if (openForms.back().repeat) {
        --openRepeats;
    }
    openForms.pop_back();
}

void Gfx::display(Object* contents, int topLevel)
{
    if (contents->isArray()) {
        for (int i = 0; i < contents->arrayGetLength(); ++i) {
            Object elem;
            contents->arrayGet(i, &elem);
            bool isStream = elem.isStream();
            elem.free();
            if (!isStream) {
                error(errSyntaxError, -1, "Weird page contents");
                return;
            }
        }
    } else if (!contents->isStream()) {
        error(errSyntaxError, -1, "Weird page contents");
        return;
    }
    // A nested run (a form) puts the outer parser back when it ends.
    Parser* outerParser = parser;
    const int outerBase = markedContentBase;
    parser = new Parser(xrefTable, new Lexer(xrefTable, contents), 0);
    markedContentBase = markedContentStack->getLength();
    ++runDepth;
    try {
        go(topLevel);
        // Marked content never reaches past its content stream: what the run left open ends
        // with it, and a span whose first glyph showed here is told while that glyph's font
        // (a resource of this run) still exists.
        while (markedContentStack->getLength() > markedContentBase) {
            closeMarkedContent();
        }
        if (actualText && actualText->first && actualText->firstRun == runDepth) {
            reportActualText(false);
        }
    } catch (...) {
        --runDepth;
        markedContentBase = outerBase;
        delete parser;
        parser = outerParser;
        throw;
    }
    --runDepth;
    markedContentBase = outerBase;
    delete parser;
    parser = outerParser;
}

void Gfx::go(int)
{
    Object obj;
    Object args[gfxMaxArgs];
    int numArgs = 0;
    int lastAbortCheck = 0;

    opCounter = 1;
    try {
        parser->getObj(&obj);
        while (!obj.isEOF()) {
            if (checkAbort()) {
                break;
            }
            if (obj.isCmd()) {
                if (printCommands) {
                    obj.print(stdout);
                    printArgs(args, numArgs);
                    std::printf("\n");
                    std::fflush(stdout);
                }
                if (++operatorsRun > pageLimits.operators) {
                    endPageOverLimit(GfxPageBudget::operators,
                                     "after " + std::to_string(pageLimits.operators) + " operators",
                                     "operator budget");
                } else {
                    execOp(&obj, args, numArgs);
                    // One operator keeps at most a few states and clip paths; those of a form
                    // are checked as its own operators run.
                    if (stateMemory.bytes > pageLimits.stateBytes) {
                        endPageOverLimit(GfxPageBudget::stateBytes,
                                         "at " + std::to_string(pageLimits.stateBytes) +
                                             " bytes held by clips and saved graphics states",
                                         "budget of graphics-state memory");
                    }
                }
                obj.free();
                for (int i = 0; i < numArgs; ++i) {
                    args[i].free();
                }
                numArgs = 0;
                if (opCounter >= kOpCounterWrap) {
                    // Restart the mark with the counter so the periodic check keeps running.
                    opCounter = 0;
                    lastAbortCheck = 0;
                } else {
                    ++opCounter;
                }
                if (opCounter - lastAbortCheck > kAbortCheckInterval) {
                    if (checkAbort()) {
                        return;
                    }
                    lastAbortCheck = opCounter;
                }
            } else if (numArgs < gfxMaxArgs) {
                args[numArgs++] = obj;
                obj = Object();
            } else {
                error(errSyntaxError, getPos(), "Too many args in content stream");
                if (printCommands) {
                    std::printf("throwing away arg: ");
                    obj.print(stdout);
                    std::printf("\n");
                    std::fflush(stdout);
                }
                obj.free();
            }
            parser->getObj(&obj);
        }
        obj.free();
        if (numArgs > 0) {
            error(errSyntaxError, getPos(), "Leftover args in content stream");
            if (printCommands) {
                std::printf("%d leftovers:", numArgs);
                printArgs(args, numArgs);
                std::printf("\n");
                std::fflush(stdout);
            }
            for (int i = 0; i < numArgs; ++i) {
                args[i].free();
            }
        }
    } catch (...) {
        // An allocation failure leaves the page; the operands must not leak on the way.
        obj.free();
        for (int i = 0; i < numArgs; ++i) {
            args[i].free();
        }
        throw;
    }
}

void Gfx::execOp(Object* cmd, Object args[], int numArgs)
{
    const char* name = cmd->getCmd();
    const operatorEntry* op = findOp(name);
    if (!op) {
        if (ignoreUndefDepth == 0) {
            error(errSyntaxError, getPos(), "Unknown operator '{0:s}'", name);
        }
        return;
    }
    Object* argPtr = args;
    if (op->numArgs >= 0) {
        if (numArgs < op->numArgs) {
            error(errSyntaxError, getPos(), "Too few ({0:d}) args to '{1:s}' operator", numArgs,
                  name);
            return;
        }
        if (numArgs > op->numArgs) {
            argPtr += numArgs - op->numArgs;
            numArgs = op->numArgs;
        }
    } else if (numArgs > -op->numArgs) {
        error(errSyntaxError, getPos(), "Too many ({0:d}) args to '{1:s}' operator", numArgs, name);
        return;
    }
    for (int i = 0; i < numArgs; ++i) {
        if (!checkArg(&argPtr[i], op->tchk[i])) {
            error(errSyntaxError, getPos(), "Arg #{0:d} to '{1:s}' operator is wrong type ({2:s})",
                  i, name, argPtr[i].getTypeName());
            return;
        }
    }
    QV_LOG("execOp(): %s", name);
    (this->*op->func)(argPtr, numArgs);
}

namespace {

// An operator name of at most three bytes packed into one word, the first byte lowest; 0 for a
// name of four bytes or more, which no operator has.
uint32_t packedOperator(const char* name)
{
    uint32_t key = 0;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == 0) {
            return key;
        }
        if (i == 3) {
            return 0;
        }
        key |= uint32_t(c) << (8 * i);
    }
    return 0;
}

// The operators by their packed names, open addressing: every operator runs through it, and
// the table of names takes several string comparisons to search.
struct OperatorIndex {
    static constexpr size_t kSlots = 256; // a power of two, over three times the operators
    uint32_t keys[kSlots] = {};
    const operatorEntry* entries[kSlots] = {};

    static size_t slotOf(uint32_t key) { return (key * 0x9E3779B1u) >> 24; }

    OperatorIndex(const operatorEntry* table, int count)
    {
        for (int i = 0; i < count; ++i) {
            const uint32_t key = packedOperator(table[i].name);
            size_t at = slotOf(key);
            while (entries[at] != nullptr) {
                at = (at + 1) % kSlots;
            }
            keys[at] = key;
            entries[at] = &table[i];
        }
    }

    const operatorEntry* find(uint32_t key) const
    {
        for (size_t at = slotOf(key); entries[at] != nullptr; at = (at + 1) % kSlots) {
            if (keys[at] == key) {
                return entries[at];
            }
        }
        return nullptr;
    }
};

} // namespace

const operatorEntry* Gfx::findOp(const char* name)
{
    static const OperatorIndex index(opTab, numOps);
    const uint32_t key = packedOperator(name);
    return key != 0 ? index.find(key) : nullptr;
}

int Gfx::checkArg(Object* arg, TchkType type)
{
    switch (type) {
    case tchkBool:
        return arg->isBool();
    case tchkInt:
        return arg->isInt();
    case tchkNum:
        return arg->isNum();
    case tchkString:
        return arg->isString();
    case tchkName:
        return arg->isName();
    case tchkArray:
        return arg->isArray();
    case tchkProps:
        return arg->isDict() || arg->isName();
    case tchkSCN:
        return arg->isNum() || arg->isName();
    default:
        return 0;
    }
}

int Gfx::getPos()
{
    return parser ? static_cast<int>(parser->getPos()) : -1;
}

void Gfx::setConsumer(GfxConsumer* consumerA)
{
    consumer = consumerA;
    consumerWants = consumer ? consumer->wants() : GfxConsumerWants();
}

void Gfx::saveState()
{
    state = state->save();
    if (consumer) {
        consumer->didSaveState(state);
    }
}

void Gfx::restoreState()
{
    // Without a saved state "Q" changes nothing, and a consumer is not told of it.
    const bool restores = state->hasSaves();
    state = state->restore();
    if (consumer && restores) {
        consumer->didRestoreState(state);
    }
}

GfxState* Gfx::saveStateStack()
{
    GfxState* oldState = state;
    state = state->copy(1);
    if (consumer) {
        consumer->didSaveState(state);
    }
    return oldState;
}

void Gfx::restoreStateStack(GfxState* oldState)
{
    while (state->hasSaves()) {
        restoreState();
    }
    delete state;
    state = oldState;
    if (consumer) {
        consumer->didRestoreState(state);
    }
}

void Gfx::notifyClip(GfxClipType type)
{
    if (consumer) {
        consumer->didClip(state, type);
    }
}

void Gfx::notifyClipToStrokePath()
{
    if (consumer) {
        consumer->didClipToStrokePath(state);
    }
}

void Gfx::pushResources(Dict* resDict)
{
    resourceStack = new GfxResources(xrefTable, resDict, resourceStack);
}

void Gfx::popResources()
{
    GfxResources* res = resourceStack->getNext();
    delete resourceStack;
    resourceStack = res;
}
