// The viewer's key bindings kept by the engine configuration.
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/config/KeyBinding.h"

namespace {

constexpr int kMousePress = 0x2000;
constexpr int kMouseRelease = 0x2100;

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
