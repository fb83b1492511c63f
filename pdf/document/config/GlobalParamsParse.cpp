// Reading the engine configuration file.
#include <cstdio>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GHash.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/TextTokens.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/NameToCharCode.h"

namespace {

// "include" files nest at most this deep: a file that includes itself would never end.
constexpr int kMaxIncludeDepth = 16;

// White space of the "C" locale, whatever the process locale is.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

GString* tok(GList* tokens, int i)
{
    return static_cast<GString*>(tokens->get(i));
}

} // namespace

void GlobalParams::parseFile(GString* fileName, FILE* f, int includeDepth)
{
    char buf[512];
    int line = 1;
    while (getLine(buf, sizeof(buf) - 1, f)) {
        parseLine(buf, fileName, line, includeDepth);
        ++line;
    }
}

void GlobalParams::parseText(const char* text, int len, GString* fileName)
{
    char buf[512];
    int line = 1;
    int i = 0;
    while (i < len) {
        // As getLine: at most sizeof(buf) - 2 bytes, ending after LF, CR or CR LF.
        int n = 0;
        while (i < len && n < static_cast<int>(sizeof(buf)) - 2) {
            char c = text[i++];
            buf[n++] = c;
            if (c == '\n') {
                break;
            }
            if (c == '\r') {
                if (i < len && text[i] == '\n' && n < static_cast<int>(sizeof(buf)) - 2) {
                    buf[n++] = text[i++];
                }
                break;
            }
        }
        buf[n] = '\0';
        parseLine(buf, fileName, line, 0);
        ++line;
    }
}

void GlobalParams::parseLine(char* buf, GString* fileName, int line, int includeDepth)
{
    // The configuration folder: the file name without its last separator and what follows.
    GString* folder = fileName->copy();
    for (int i = folder->getLength() - 1; i >= 1; --i) {
        char c = folder->getChar(i);
        if (c == '/' || c == '\\') {
            folder->del(i, folder->getLength() - i);
            break;
        }
    }

    // Tokens: quoted ones (no escapes) may hold white space; others run to white space.
    GList* tokens = new GList();
    char* p1 = buf;
    while (*p1) {
        while (*p1 && isSpace(*p1)) {
            ++p1;
        }
        if (!*p1) {
            break;
        }
        char* p2;
        if (*p1 == '"' || *p1 == '\'') {
            char quote = *p1++;
            for (p2 = p1; *p2 && *p2 != quote; ++p2) {
            }
            tokens->append(new GString(p1, static_cast<int>(p2 - p1)));
            p1 = *p2 ? p2 + 1 : p2;
        } else {
            for (p2 = p1; *p2 && !isSpace(*p2); ++p2) {
            }
            tokens->append(new GString(p1, static_cast<int>(p2 - p1)));
            p1 = p2;
        }
    }

    if (tokens->getLength() > 0 && tok(tokens, 0)->getChar(0) != '#') {
        GString* cmd = tok(tokens, 0);
        if (!cmd->cmp("include")) {
            parseInclude(tokens, fileName, line, includeDepth);
        } else if (!cmd->cmp("nameToUnicode")) {
            parseNameToUnicode(tokens, fileName, folder, line);
        } else if (!cmd->cmp("cidToUnicode")) {
            parseCIDToUnicode(tokens, fileName, folder, line);
        } else if (!cmd->cmp("unicodeToUnicode")) {
            parseUnicodeToUnicode(tokens, fileName, folder, line);
        } else if (!cmd->cmp("unicodeMap")) {
            parseUnicodeMap(tokens, fileName, folder, line);
        } else if (!cmd->cmp("cMapDir")) {
            parseCMapDir(tokens, fileName, folder, line);
        } else if (!cmd->cmp("toUnicodeDir")) {
            parseToUnicodeDir(tokens, fileName, folder, line);
        } else if (!cmd->cmp("drawAnnotations")) {
            parseYesNo("drawAnnotations", &drawAnnotations, tokens, fileName, line);
        } else if (!cmd->cmp("mapNumericCharNames")) {
            parseYesNo("mapNumericCharNames", &mapNumericCharNames, tokens, fileName, line);
        } else if (!cmd->cmp("mapUnknownCharNames")) {
            parseYesNo("mapUnknownCharNames", &mapUnknownCharNames, tokens, fileName, line);
        } else if (!cmd->cmp("printCommands")) {
            parseYesNo("printCommands", &printCommands, tokens, fileName, line);
        } else if (!cmd->cmp("errQuiet")) {
            parseYesNo("errQuiet", &errQuiet, tokens, fileName, line);
        } else if (!cmd->cmp("bind")) {
            parseBind(tokens, fileName, line);
        } else if (!cmd->cmp("unbind")) {
            parseUnbind(tokens, fileName, line);
        } else if (!parseSettingLine(cmd, tokens, fileName, line)) {
            error(errConfig, -1, "Unknown config file command '{0:t}' ({1:t}:{2:d})", cmd, fileName,
                  line);
            if (!cmd->cmp("displayFontX") || !cmd->cmp("displayNamedCIDFontX") ||
                !cmd->cmp("displayCIDFontX")) {
                error(errConfig, -1, "X fonts are no longer supported");
            } else if (!cmd->cmp("t1libControl") || !cmd->cmp("freetypeControl")) {
                error(errConfig, -1,
                      "The t1libControl and freetypeControl options have been replaced by the "
                      "enableT1lib, enableFreeType, and antialias options");
            } else if (!cmd->cmp("fontpath") || !cmd->cmp("fontmap")) {
                error(errConfig, -1, "The config file format has changed");
            }
        }
    }

    for (int i = 0; i < tokens->getLength(); ++i) {
        delete tok(tokens, i);
    }
    delete tokens;
    delete folder;
}

void GlobalParams::parseInclude(GList* tokens, GString* fileName, int line, int includeDepth)
{
    if (tokens->getLength() != 2) {
        error(errConfig, -1, "Bad 'include' config file command ({0:t}:{1:d})", fileName, line);
        return;
    }
    GString* incFile = tok(tokens, 1);
    if (includeDepth >= kMaxIncludeDepth) {
        error(errConfig, -1, "Too deeply nested include config file command ({0:t}:{1:d})",
              fileName, line);
        return;
    }
    FILE* f = openFile(incFile->getCString(), "r");
    if (!f) {
        error(errConfig, -1, "Couldn't find included config file: '{0:t}' ({1:t}:{2:d})", incFile,
              fileName, line);
        return;
    }
    parseFile(incFile, f, includeDepth + 1);
    std::fclose(f);
}

void GlobalParams::parseNameToUnicode(GList* tokens, GString* fileName, GString* folder, int line)
{
    if (tokens->getLength() != 2) {
        error(errConfig, -1, "Bad 'nameToUnicode' config file command ({0:t}:{1:d})", fileName,
              line);
        return;
    }
    GString* name = new GString(folder, tok(tokens, 1));
    FILE* f = openFile(name->getCString(), "r");
    if (!f) {
        error(errConfig, -1, "Couldn't open 'nameToUnicode' file '{0:t}'", name);
        delete name;
        return;
    }
    char buf[256];
    int line2 = 1;
    while (getLine(buf, sizeof(buf), f)) {
        char* p = buf;
        char* tok1 = nextLineToken(&p);
        char* tok2 = tok1 ? nextLineToken(&p) : nullptr;
        unsigned u;
        // A first token that is not hexadecimal has no value to give; such lines are skipped.
        if (tok1 && tok2 && parseHexToken(tok1, &u)) {
            nameToUnicode->add(tok2, u);
        } else {
            error(errConfig, -1, "Bad line in 'nameToUnicode' file ({0:t}:{1:d})", name, line2);
        }
        ++line2;
    }
    std::fclose(f);
    delete name;
}

void GlobalParams::parseCIDToUnicode(GList* tokens, GString* fileName, GString* folder, int line)
{
    if (tokens->getLength() != 3) {
        error(errConfig, -1, "Bad 'cidToUnicode' config file command ({0:t}:{1:d})", fileName,
              line);
        return;
    }
    GString* collection = tok(tokens, 1)->copy();
    delete static_cast<GString*>(cidToUnicodes->remove(collection));
    cidToUnicodes->add(collection, new GString(folder, tok(tokens, 2)));
}

void GlobalParams::parseUnicodeToUnicode(GList* tokens, GString* fileName, GString* folder,
                                         int line)
{
    if (tokens->getLength() != 3) {
        error(errConfig, -1, "Bad 'unicodeToUnicode' config file command ({0:t}:{1:d})", fileName,
              line);
        return;
    }
    GString* pattern = tok(tokens, 1)->copy();
    delete static_cast<GString*>(unicodeToUnicodes->remove(pattern));
    unicodeToUnicodes->add(pattern, new GString(folder, tok(tokens, 2)));
}

void GlobalParams::parseUnicodeMap(GList* tokens, GString* fileName, GString* folder, int line)
{
    if (tokens->getLength() != 3) {
        error(errConfig, -1, "Bad 'unicodeMap' config file command ({0:t}:{1:d})", fileName, line);
        return;
    }
    GString* encodingName = tok(tokens, 1)->copy();
    delete static_cast<GString*>(unicodeMaps->remove(encodingName));
    unicodeMaps->add(encodingName, new GString(folder, tok(tokens, 2)));
}

void GlobalParams::parseCMapDir(GList* tokens, GString* fileName, GString* folder, int line)
{
    if (tokens->getLength() != 3) {
        error(errConfig, -1, "Bad 'cMapDir' config file command ({0:t}:{1:d})", fileName, line);
        return;
    }
    GString* collection = tok(tokens, 1);
    GList* list = static_cast<GList*>(cMapDirs->lookup(collection));
    if (!list) {
        list = new GList();
        cMapDirs->add(collection->copy(), list);
    }
    list->append(new GString(folder, tok(tokens, 2)));
}

void GlobalParams::parseToUnicodeDir(GList* tokens, GString* fileName, GString* folder, int line)
{
    if (tokens->getLength() != 2) {
        error(errConfig, -1, "Bad 'toUnicodeDir' config file command ({0:t}:{1:d})", fileName,
              line);
        return;
    }
    toUnicodeDirs->append(new GString(folder, tok(tokens, 1)));
}

void GlobalParams::parseYesNo(const char* cmdName, int* flag, GList* tokens, GString* fileName,
                              int line)
{
    if (tokens->getLength() != 2 || !parseYesNo2(tok(tokens, 1)->getCString(), flag)) {
        error(errConfig, -1, "Bad '{0:s}' config file command ({1:t}:{2:d})", cmdName, fileName,
              line);
    }
}

bool GlobalParams::parseYesNo2(const char* token, int* flag)
{
    if (!std::strcmp(token, "yes")) {
        *flag = 1;
    } else if (!std::strcmp(token, "no")) {
        *flag = 0;
    } else {
        return false;
    }
    return true;
}
