#pragma once
// Small records the engine configuration keeps for PostScript fonts and installed fonts.

class GList;
class GString;

enum PSLevel { psLevel1, psLevel1Sep, psLevel2, psLevel2Sep, psLevel3, psLevel3Sep };

enum ScreenType { screenUnset, screenDispersed, screenClustered, screenStochasticClustered };

enum SysFontType { sysFontPFA, sysFontPFB, sysFontTTF, sysFontTTC };

// A resident 16-bit PostScript font: a PDF font name or a collection name, its writing mode,
// the PostScript font name and its encoding. Owns the three strings.
class PSFontParam16 {
public:
    PSFontParam16(GString* nameA, int wModeA, GString* psFontNameA, GString* encodingA);
    ~PSFontParam16();

    PSFontParam16(const PSFontParam16&) = delete;
    PSFontParam16& operator=(const PSFontParam16&) = delete;

    GString* name;
    int wMode;
    GString* psFontName;
    GString* encoding;
};

// One installed font. Owns both strings.
class SysFontInfo {
public:
    SysFontInfo(GString* nameA, bool boldA, bool italicA, GString* pathA, SysFontType typeA,
                int fontNumA);
    ~SysFontInfo();

    SysFontInfo(const SysFontInfo&) = delete;
    SysFontInfo& operator=(const SysFontInfo&) = delete;

    // Same name ignoring ASCII case, same bold and italic.
    bool match(SysFontInfo* fi);
    bool match(GString* nameA, bool boldA, bool italicA);

    GString* name;
    bool bold;
    bool italic;
    GString* path;
    SysFontType type;
    int fontNum;
};

// The installed fonts the configuration knows; starts empty. Owns its entries.
class SysFontList {
public:
    SysFontList();
    ~SysFontList();

    SysFontList(const SysFontList&) = delete;
    SysFontList& operator=(const SysFontList&) = delete;

    // The entry for a PDF font name (owned by the list), or null. Spaces, commas and hyphens
    // are dropped and style suffixes ("Bold", "Italic", "Regular", "MT", "PS", "IdentityH")
    // become the bold and italic flags; a bold or italic face that is missing falls back to
    // the plainer one.
    SysFontInfo* find(GString* name);

    // Owned by the list.
    GList* getFonts() { return fonts; }

private:
    GList* fonts; // SysFontInfo*, owned
};
