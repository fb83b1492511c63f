#include "pdf/document/config/KeyBinding.h"

#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"

KeyBinding::KeyBinding(int codeA, int modsA, int contextA, const char* cmd0)
    : code(codeA), mods(modsA), context(contextA), cmds(new GList())
{
    cmds->append(new GString(cmd0));
}

KeyBinding::KeyBinding(int codeA, int modsA, int contextA, const char* cmd0, const char* cmd1)
    : code(codeA), mods(modsA), context(contextA), cmds(new GList())
{
    cmds->append(new GString(cmd0));
    cmds->append(new GString(cmd1));
}

KeyBinding::KeyBinding(int codeA, int modsA, int contextA, GList* cmdsA)
    : code(codeA), mods(modsA), context(contextA), cmds(cmdsA)
{ }

KeyBinding::~KeyBinding()
{
    for (int i = 0; i < cmds->getLength(); ++i) {
        delete static_cast<GString*>(cmds->get(i));
    }
    delete cmds;
}
