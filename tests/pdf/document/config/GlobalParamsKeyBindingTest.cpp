#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/config/KeyBinding.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"

namespace {

using Commands = std::vector<std::string>;

Commands commandsOf(GlobalParams& params, int code, int mods, int context)
{
    Commands out;
    GList* cmds = params.getKeyBinding(code, mods, context);
    if (!cmds) {
        return out;
    }
    for (int i = 0; i < cmds->getLength(); ++i) {
        GString* s = static_cast<GString*>(cmds->get(i));
        out.emplace_back(s->getCString());
        delete s;
    }
    delete cmds;
    return out;
}

struct Lookup {
    int code, mods, context;
    Commands expected;
};

struct BindCase {
    const char* name;
    const char* lines;
    std::vector<Lookup> lookups;
    std::string message; // "" for none; {F} is the file
};

void PrintTo(const BindCase& c, std::ostream* os)
{
    *os << c.name;
}

class BindLine : public ::testing::TestWithParam<BindCase> { };

TEST_P(BindLine, BindsUnbindsOrRefuses)
{
    const BindCase& c = GetParam();
    TempFolder dir;
    std::string file = dir.write("cmapfile", std::string(c.lines) + "\n");
    ErrorCapture capture;
    GlobalParams params(file.c_str());
    for (const Lookup& l : c.lookups) {
        EXPECT_EQ(commandsOf(params, l.code, l.mods, l.context), l.expected)
            << "code " << l.code << " mods " << l.mods << " context " << l.context;
    }
    std::vector<std::string> texts;
    for (const CapturedError& e : capture.all()) {
        EXPECT_EQ(e.category, errConfig);
        texts.push_back(e.text);
    }
    std::string message = c.message;
    if (size_t p = message.find("{F}"); p != std::string::npos) {
        message.replace(p, 3, file);
    }
    EXPECT_EQ(texts,
              message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
}

constexpr int kShift = xpdfKeyModShift;
constexpr int kCtrl = xpdfKeyModCtrl;
constexpr int kAlt = xpdfKeyModAlt;
constexpr int kFull = xpdfKeyContextFullScreen;
constexpr int kLockOn = xpdfKeyContextScrLockOn;
constexpr int kWindow = xpdfKeyContextWindow;
constexpr int kOutline = xpdfKeyContextOutline;

const BindCase kBindCases[] = {
    {"CtrlShiftQ",
     "bind ctrl-shift-q any quit",
     {{113, kCtrl | kShift, 0, {"quit"}},
      // The shift bit does not count for a printable key.
      {113, kCtrl, 0, {"quit"}},
      {113, kAlt | kShift, 0, {}}},
     ""},
    {"PrefixesInAnyOrder",
     "bind alt-ctrl-x window,outline a b c",
     {{'x', kCtrl | kAlt, kWindow | kOutline, {"a", "b", "c"}}, {'x', kCtrl | kAlt, kWindow, {}}},
     ""},
    {"FunctionKey35", "bind f35 any x", {{0x1122, 0, 0, {"x"}}}, ""},
    {"FunctionKey1", "bind shift-f1 any help", {{0x1100, kShift, 0, {"help"}}}, ""},
    {"FunctionKey36Refused",
     "bind f36 any x",
     {},
     "Bad key/modifier in 'bind' config file command ({F}:1)"},
    {"FunctionKey0Refused",
     "bind f0 any x",
     {},
     "Bad key/modifier in 'bind' config file command ({F}:1)"},
    {"MousePress32", "bind mousePress32 any x", {{0x2020, 0, 0, {"x"}}}, ""},
    {"MouseRelease9", "bind mouseRelease9 any x", {{0x2109, 0, 0, {"x"}}}, ""},
    {"MousePress0Refused",
     "bind mousePress0 any x",
     {},
     "Bad key/modifier in 'bind' config file command ({F}:1)"},
    {"MousePress33Refused",
     "bind mousePress33 any x",
     {},
     "Bad key/modifier in 'bind' config file command ({F}:1)"},
    {"MousePress100Refused",
     "bind mousePress100 any x",
     {},
     "Bad key/modifier in 'bind' config file command ({F}:1)"},
    {"SpecialKeyPgDn", "bind shift-pgdn any x", {{0x1009, kShift, 0, {"x"}}}, ""},
    {"TwoLetterKeyRefused",
     "bind qq any x",
     {},
     "Bad key/modifier in 'bind' config file command ({F}:1)"},
    {"PrefixWithoutKeyRefused",
     "bind ctrl- any x",
     {},
     "Bad key/modifier in 'bind' config file command ({F}:1)"},
    {"MinusKeyAfterPrefix", "bind ctrl-- any shrink", {{'-', kCtrl, 0, {"shrink"}}}, ""},
    {"ContextFullScreenAndScrollLock",
     "unbind q any\nbind q fullScreen,scrLockOn myQuit",
     {{'q', 0, kFull | kLockOn, {"myQuit"}},
      {'q', 0, kFull | kLockOn | kWindow, {"myQuit"}},
      {'q', 0, kFull, {}},
      {'q', 0, kLockOn, {}}},
     ""},
    {"ContextWithTrailingLetterRefused",
     "bind q fullScreenX quit",
     {},
     "Bad context in 'bind' config file command ({F}:1)"},
    {"ContextUnknownRefused",
     "unbind q everywhere",
     {},
     "Bad context in 'unbind' config file command ({F}:1)"},
    {"BindTooShortRefused",
     "bind q any",
     {{'q', 0, 0, {"quit"}}},
     "Bad 'bind' config file command ({F}:1)"},
    {"UnbindTooShortRefused",
     "unbind q",
     {{'q', 0, 0, {"quit"}}},
     "Bad 'unbind' config file command ({F}:1)"},
    {"UnbindTooLongRefused",
     "unbind q any now",
     {{'q', 0, 0, {"quit"}}},
     "Bad 'unbind' config file command ({F}:1)"},
    {"UnbindBadKey",
     "unbind mousePress33 any",
     {},
     "Bad key/modifier in 'unbind' config file command ({F}:1)"},
    // The default space binding is removed, so the new one (appended last) is found.
    {"RebindingSpace", "bind space any pageUp", {{' ', 0, 0, {"pageUp"}}}, ""},
    {"UnbindingSpace", "bind space any pageUp\nunbind space any", {{' ', 0, 0, {}}}, ""},
    {"UnbindingTwiceIsQuiet",
     "unbind space any\nunbind space any",
     {{' ', 0, 0, {}}, {xpdfKeyCodePgDn, 0, 0, {"pageDown"}}},
     ""},
    {"UnbindOnlyExactContext", "unbind n any", {{'n', 0, kLockOn, {"nextPageNoScroll"}}}, ""},
};

INSTANTIATE_TEST_SUITE_P(Lines, BindLine, ::testing::ValuesIn(kBindCases),
                         [](const ::testing::TestParamInfo<BindCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
