// The viewer's key bindings kept by the engine configuration.
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/config/KeyBinding.h"

namespace {

constexpr int kMousePress = 0x2000;
constexpr int kMouseRelease = 0x2100;
constexpr int kMaxMouseButton = 32;
constexpr int kMaxFunctionKey = 35;

GString* tok(GList* tokens, int i)
{
    return static_cast<GString*>(tokens->get(i));
}

bool startsWith(const char* s, const char* prefix)
{
    return !std::strncmp(s, prefix, std::strlen(prefix));
}

// A number of one or two digits from 1 to max that ends the token; 0 otherwise.
int smallNumber(const char* s, int max)
{
    int n = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9' && digits < 3; ++s, ++digits) {
        n = n * 10 + (*s - '0');
    }
    if (*s || digits < 1 || digits > 2 || n < 1 || n > max) {
        return 0;
    }
    return n;
}

// The code of a key name after its modifier prefixes; 0 for a bad key.
int keyCode(const char* p)
{
    struct Named {
        const char* name;
        int code;
    };
    static const Named named[] = {
        {"space", ' '},
        {"tab", xpdfKeyCodeTab},
        {"return", xpdfKeyCodeReturn},
        {"enter", xpdfKeyCodeEnter},
        {"backspace", xpdfKeyCodeBackspace},
        {"insert", xpdfKeyCodeInsert},
        {"delete", xpdfKeyCodeDelete},
        {"home", xpdfKeyCodeHome},
        {"end", xpdfKeyCodeEnd},
        {"pgup", xpdfKeyCodePgUp},
        {"pgdn", xpdfKeyCodePgDn},
        {"left", xpdfKeyCodeLeft},
        {"right", xpdfKeyCodeRight},
        {"up", xpdfKeyCodeUp},
        {"down", xpdfKeyCodeDown},
    };
    for (const Named& k : named) {
        if (!std::strcmp(p, k.name)) {
            return k.code;
        }
    }
    if (p[0] == 'f' && p[1] >= '0' && p[1] <= '9') {
        int n = smallNumber(p + 1, kMaxFunctionKey);
        return n ? xpdfKeyCodeF1 + n - 1 : 0;
    }
    if (startsWith(p, "mousePress")) {
        int n = smallNumber(p + std::strlen("mousePress"), kMaxMouseButton);
        return n ? kMousePress + n : 0;
    }
    if (startsWith(p, "mouseRelease")) {
        int n = smallNumber(p + std::strlen("mouseRelease"), kMaxMouseButton);
        return n ? kMouseRelease + n : 0;
    }
    if (p[0] >= ' ' && p[0] <= '~' && !p[1]) {
        return p[0];
    }
    return 0;
}

// The context bits of a context token; false for a bad one.
bool contextBits(const char* p, int* context)
{
    struct Named {
        const char* name;
        int bit;
    };
    static const Named named[] = {
        {"fullScreen", xpdfKeyContextFullScreen}, {"window", xpdfKeyContextWindow},
        {"continuous", xpdfKeyContextContinuous}, {"singlePage", xpdfKeyContextSinglePage},
        {"overLink", xpdfKeyContextOverLink},     {"offLink", xpdfKeyContextOffLink},
        {"outline", xpdfKeyContextOutline},       {"mainWin", xpdfKeyContextMainWin},
        {"scrLockOn", xpdfKeyContextScrLockOn},   {"scrLockOff", xpdfKeyContextScrLockOff},
    };
    *context = xpdfKeyContextAny;
    if (!std::strcmp(p, "any")) {
        return true;
    }
    do {
        const Named* found = nullptr;
        for (const Named& c : named) {
            if (startsWith(p, c.name)) {
                found = &c;
                break;
            }
        }
        if (!found) {
            return false;
        }
        *context |= found->bit;
        p += std::strlen(found->name);
        if (*p && *p != ',') {
            return false;
        }
        if (*p) {
            ++p;
        }
    } while (*p);
    return true;
}

} // namespace

void GlobalParams::createDefaultKeyBindings()
{
    struct Default {
        int code, mods, context;
        const char* cmd0;
        const char* cmd1;
    };
    const int none = xpdfKeyModNone, any = xpdfKeyContextAny, ctrl = xpdfKeyModCtrl;
    const int lockOff = xpdfKeyContextScrLockOff, lockOn = xpdfKeyContextScrLockOn;
    static const Default defaults[] = {
        {kMousePress + 1, none, any, "startSelection", nullptr},
        {kMouseRelease + 1, none, any, "endSelection", "followLinkNoSel"},
        {kMousePress + 2, none, any, "startPan", nullptr},
        {kMouseRelease + 2, none, any, "endPan", nullptr},
        {kMousePress + 3, none, any, "postPopupMenu", nullptr},
        {kMousePress + 4, none, any, "scrollUpPrevPage(16)", nullptr},
        {kMousePress + 5, none, any, "scrollDownNextPage(16)", nullptr},
        {kMousePress + 6, none, any, "scrollLeft(16)", nullptr},
        {kMousePress + 7, none, any, "scrollRight(16)", nullptr},
        {xpdfKeyCodeHome, ctrl, any, "gotoPage(1)", nullptr},
        {xpdfKeyCodeHome, none, any, "scrollToTopLeft", nullptr},
        {xpdfKeyCodeEnd, ctrl, any, "gotoLastPage", nullptr},
        {xpdfKeyCodeEnd, none, any, "scrollToBottomRight", nullptr},
        {xpdfKeyCodePgUp, none, any, "pageUp", nullptr},
        {xpdfKeyCodeBackspace, none, any, "pageUp", nullptr},
        {xpdfKeyCodeDelete, none, any, "pageUp", nullptr},
        {xpdfKeyCodePgDn, none, any, "pageDown", nullptr},
        {' ', none, any, "pageDown", nullptr},
        {xpdfKeyCodeLeft, none, any, "scrollLeft(16)", nullptr},
        {xpdfKeyCodeRight, none, any, "scrollRight(16)", nullptr},
        {xpdfKeyCodeUp, none, any, "scrollUp(16)", nullptr},
        {xpdfKeyCodeDown, none, any, "scrollDown(16)", nullptr},
        {'o', none, any, "open", nullptr},
        {'O', none, any, "open", nullptr},
        {'r', none, any, "reload", nullptr},
        {'R', none, any, "reload", nullptr},
        {'f', none, any, "find", nullptr},
        {'F', none, any, "find", nullptr},
        {'f', ctrl, any, "find", nullptr},
        {'g', ctrl, any, "findNext", nullptr},
        {'p', ctrl, any, "print", nullptr},
        {'n', none, lockOff, "nextPage", nullptr},
        {'N', none, lockOff, "nextPage", nullptr},
        {'n', none, lockOn, "nextPageNoScroll", nullptr},
        {'N', none, lockOn, "nextPageNoScroll", nullptr},
        {'p', none, lockOff, "prevPage", nullptr},
        {'P', none, lockOff, "prevPage", nullptr},
        {'p', none, lockOn, "prevPageNoScroll", nullptr},
        {'P', none, lockOn, "prevPageNoScroll", nullptr},
        {'v', none, any, "goForward", nullptr},
        {'b', none, any, "goBackward", nullptr},
        {'g', none, any, "focusToPageNum", nullptr},
        {'0', none, any, "zoomPercent(125)", nullptr},
        {'+', none, any, "zoomIn", nullptr},
        {'-', none, any, "zoomOut", nullptr},
        {'z', none, any, "zoomFitPage", nullptr},
        {'w', none, any, "zoomFitWidth", nullptr},
        {'f', xpdfKeyModAlt, any, "toggleFullScreenMode", nullptr},
        {'l', ctrl, any, "redraw", nullptr},
        {'w', ctrl, any, "closeWindow", nullptr},
        {'?', none, any, "about", nullptr},
        {'q', none, any, "quit", nullptr},
        {'Q', none, any, "quit", nullptr},
    };
    for (const Default& d : defaults) {
        if (d.cmd1) {
            keyBindings->append(new KeyBinding(d.code, d.mods, d.context, d.cmd0, d.cmd1));
        } else {
            keyBindings->append(new KeyBinding(d.code, d.mods, d.context, d.cmd0));
        }
    }
}

GList* GlobalParams::getKeyBinding(int code, int mods, int context)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < keyBindings->getLength(); ++i) {
        KeyBinding* binding = static_cast<KeyBinding*>(keyBindings->get(i));
        // The shift bit does not tell printable characters apart: their code already does.
        bool modsMatch =
            binding->mods == mods || (code < 256 && (binding->mods ^ mods) == xpdfKeyModShift);
        if (binding->code == code && modsMatch && (binding->context & ~context) == 0) {
            GList* cmds = new GList();
            for (int j = 0; j < binding->cmds->getLength(); ++j) {
                cmds->append(static_cast<GString*>(binding->cmds->get(j))->copy());
            }
            return cmds;
        }
    }
    return nullptr;
}

bool GlobalParams::parseKey(GString* keyStr, GString* contextStr, int* code, int* mods,
                            int* context, const char* cmdName, GList*, GString* fileName, int line)
{
    // Tokens never hold a NUL, but a key name with one must not pass for a shorter name.
    const char* p = keyStr->getCString();
    bool ok = static_cast<int>(std::strlen(p)) == keyStr->getLength();
    *mods = xpdfKeyModNone;
    for (bool more = ok; more;) {
        more = false;
        if (startsWith(p, "shift-")) {
            *mods |= xpdfKeyModShift;
            p += 6;
            more = true;
        } else if (startsWith(p, "ctrl-")) {
            *mods |= xpdfKeyModCtrl;
            p += 5;
            more = true;
        } else if (startsWith(p, "alt-")) {
            *mods |= xpdfKeyModAlt;
            p += 4;
            more = true;
        }
    }
    *code = ok ? keyCode(p) : 0;
    if (!*code) {
        error(errConfig, -1, "Bad key/modifier in '{0:s}' config file command ({1:t}:{2:d})",
              cmdName, fileName, line);
        return false;
    }
    if (!contextBits(contextStr->getCString(), context)) {
        error(errConfig, -1, "Bad context in '{0:s}' config file command ({1:t}:{2:d})", cmdName,
              fileName, line);
        return false;
    }
    return true;
}

namespace {

// Removes and deletes the first binding of exactly that key, modifiers and context.
void removeBinding(GList* bindings, int code, int mods, int context)
{
    for (int i = 0; i < bindings->getLength(); ++i) {
        KeyBinding* binding = static_cast<KeyBinding*>(bindings->get(i));
        if (binding->code == code && binding->mods == mods && binding->context == context) {
            delete static_cast<KeyBinding*>(bindings->del(i));
            return;
        }
    }
}

} // namespace

void GlobalParams::parseBind(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() < 4) {
        error(errConfig, -1, "Bad 'bind' config file command ({0:t}:{1:d})", fileName, line);
        return;
    }
    int code, mods, context;
    if (!parseKey(tok(tokens, 1), tok(tokens, 2), &code, &mods, &context, "bind", tokens, fileName,
                  line)) {
        return;
    }
    GList* cmds = new GList();
    for (int i = 3; i < tokens->getLength(); ++i) {
        cmds->append(tok(tokens, i)->copy());
    }
    std::lock_guard<std::mutex> lock(mutex);
    removeBinding(keyBindings, code, mods, context);
    keyBindings->append(new KeyBinding(code, mods, context, cmds));
}

void GlobalParams::parseUnbind(GList* tokens, GString* fileName, int line)
{
    if (tokens->getLength() != 3) {
        error(errConfig, -1, "Bad 'unbind' config file command ({0:t}:{1:d})", fileName, line);
        return;
    }
    int code, mods, context;
    if (!parseKey(tok(tokens, 1), tok(tokens, 2), &code, &mods, &context, "unbind", tokens,
                  fileName, line)) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    removeBinding(keyBindings, code, mods, context);
}
