#pragma once
// One key or mouse binding of the viewer: the commands a key with given modifiers triggers in
// given viewer contexts.

class GList;

#define xpdfKeyCodeTab 0x1000
#define xpdfKeyCodeReturn 0x1001
#define xpdfKeyCodeEnter 0x1002
#define xpdfKeyCodeBackspace 0x1003
#define xpdfKeyCodeInsert 0x1004
#define xpdfKeyCodeDelete 0x1005
#define xpdfKeyCodeHome 0x1006
#define xpdfKeyCodeEnd 0x1007
#define xpdfKeyCodePgUp 0x1008
#define xpdfKeyCodePgDn 0x1009
#define xpdfKeyCodeLeft 0x100a
#define xpdfKeyCodeRight 0x100b
#define xpdfKeyCodeUp 0x100c
#define xpdfKeyCodeDown 0x100d
#define xpdfKeyCodeF1 0x1100
#define xpdfKeyCodeF35 0x1122
#define xpdfKeyCodeMousePress1 0x2001
#define xpdfKeyCodeMouseRelease1 0x2101

#define xpdfKeyModNone 0
#define xpdfKeyModShift (1 << 0)
#define xpdfKeyModCtrl (1 << 1)
#define xpdfKeyModAlt (1 << 2)

#define xpdfKeyContextAny 0
#define xpdfKeyContextFullScreen (1 << 0)
#define xpdfKeyContextWindow (1 << 1)
#define xpdfKeyContextContinuous (1 << 2)
#define xpdfKeyContextSinglePage (1 << 3)
#define xpdfKeyContextOverLink (1 << 4)
#define xpdfKeyContextOffLink (1 << 5)
#define xpdfKeyContextOutline (1 << 6)
#define xpdfKeyContextMainWin (1 << 7)
#define xpdfKeyContextScrLockOn (1 << 8)
#define xpdfKeyContextScrLockOff (1 << 9)

class KeyBinding {
public:
    // One or two commands, copied.
    KeyBinding(int codeA, int modsA, int contextA, const char* cmd0);
    KeyBinding(int codeA, int modsA, int contextA, const char* cmd0, const char* cmd1);
    // Takes over cmdsA (a GList of GString*).
    KeyBinding(int codeA, int modsA, int contextA, GList* cmdsA);
    ~KeyBinding();

    KeyBinding(const KeyBinding&) = delete;
    KeyBinding& operator=(const KeyBinding&) = delete;

    int code;
    int mods;
    int context;
    GList* cmds; // GString*, owned
};
