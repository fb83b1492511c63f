/*
 * Translates common Western font names into a font suited to Chinese, Korean or Japanese text.
 * Each language has a table of candidates in four classes, from which CreateLocalizedFontNameDict
 * builds a dictionary on first use; later calls share it without taking a lock. The public getters
 * differ only in the language they pass to localizedName. The names they return are borrowed from
 * the dictionary or from a process-wide fallback, so callers must not release them.
 * _QVPDFFontUtilities_ForgetLocalizedDictionaries drops the dictionaries, and the next call
 * rebuilds the one it needs.
 */
#include <atomic>
#include <mutex>

#include "foundation/containers/QVDictionary.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilitiesInternal.h"

namespace {

// Candidates per class in order of preference: 0 fixed-width serif, 1 fixed-width sans,
// 2 sans, 3 serif.
const char* const kSimplifiedFixedSerif[] = {"SimSun", "FZSongK-GBK", "Source Han Mono", nullptr};
// The lists carry no length, so the closing nullptr is what ends the search; a list without it
// would be read past its end.
const char* const kSimplifiedFixedSans[] = {"SimHei", "Sarasa Mono SC", "Noto Sans Mono CJK",
                                            nullptr};
const char* const kSimplifiedSans[] = {"Microsoft YaHei", "DengXian", "PingFang SC",
                                       "Source Han Sans SC", nullptr};
const char* const kSimplifiedSerif[] = {
    "FangSong",      "FangSong_GB2312", "STSong",       "STFangsong",
    "FZShuSong-Z01", "KaiTi",           "KaiTi_GB2312", nullptr};

const char* const kTraditionalFixedSerif[] = {"MingLiU Fixed-Width", "Source Han Mono", nullptr};
const char* const kTraditionalFixedSans[] = {"Sarasa Mono TC", "Noto Sans Mono CJK", nullptr};
const char* const kTraditionalSans[] = {"Microsoft JhengHei", "PingFang TC", "Source Han Sans TC",
                                        nullptr};
const char* const kTraditionalSerif[] = {
    "DFKai-SB", "MingLiU", "PMingLiU", "Kaiu", "Source Han Serif TC", "MingLiU_HKSCS", nullptr};

const char* const kKoreanFixedSerif[] = {"BatangChe", "GungsuhChe", nullptr};
const char* const kKoreanFixedSans[] = {"Nanum Gothic Coding", "D2Coding", nullptr};
const char* const kKoreanSans[] = {"Malgun Gothic", "Noto Sans CJK", "Apple SD Gothic Neo",
                                   nullptr};
const char* const kKoreanSerif[] = {"Batang", "Nanum Myeongjo", "Gungsuh", nullptr};

const char* const kJapaneseFixedSerif[] = {"IPA Mincho", "MS Mincho Monospace", nullptr};
const char* const kJapaneseFixedSans[] = {"Noto Sans Mono CJK", "Source Han Code JP", nullptr};
const char* const kJapaneseSans[] = {"Yu Gothic", "Hiragino Sans", "Noto Sans CJK", nullptr};
const char* const kJapaneseSerif[] = {"MS Mincho", "Hiragino Mincho", "Noto Serif CJK", nullptr};

// The position of a list decides its class, so the four must keep the order of genericFontNames:
// swapping two would give "Arial" a serif font.
const QVLocalizedFontTable kChineseSimplified = {
    {kSimplifiedFixedSerif, kSimplifiedFixedSans, kSimplifiedSans, kSimplifiedSerif}};
const QVLocalizedFontTable kChineseTraditional = {
    {kTraditionalFixedSerif, kTraditionalFixedSans, kTraditionalSans, kTraditionalSerif}};
const QVLocalizedFontTable kKorean = {
    {kKoreanFixedSerif, kKoreanFixedSans, kKoreanSans, kKoreanSerif}};
const QVLocalizedFontTable kJapanese = {
    {kJapaneseFixedSerif, kJapaneseFixedSans, kJapaneseSans, kJapaneseSerif}};

// The Western names each class stands for.
const char* const kGenericFixedSerif[] = {"Courier", "Courier New", nullptr};
const char* const kGenericFixedSans[] = {"Consolas", nullptr};
const char* const kGenericSans[] = {"Arial",        "Arial Unicode", "Arial Unicode MS",
                                    "Arial Narrow", "Arial Black",   nullptr};
const char* const kGenericSerif[] = {"Times", "Times Roman", "Times New Roman", nullptr};
// Indexed by the same class number as the table of a language. Together the lists give a full
// dictionary 2 + 1 + 5 + 3 = 11 keys.
const char* const* const genericFontNames[4] = {kGenericFixedSerif, kGenericFixedSans, kGenericSans,
                                                kGenericSerif};

// The values index kTables, gDictionaries and gDictionaryMutex, so a new language needs its entry
// at the same place in kTables, and kLanguageCount must stay last.
enum Language { kSimplified, kTraditional, kKoreanLanguage, kJapaneseLanguage, kLanguageCount };

const QVLocalizedFontTable* const kTables[kLanguageCount] = {
    &kChineseSimplified, &kChineseTraditional, &kKorean, &kJapanese};

// localizedFontNameDict_Chinese, _Tradi, _Korean and _Japanese: built once each, then only read.
std::atomic<QVDictionary*> gDictionaries[kLanguageCount];
// One mutex per language, so building one dictionary does not hold up a first call for another.
std::mutex gDictionaryMutex[kLanguageCount];

// Owned by the process like the dictionaries; its count is computed before any thread sees it.
QVString* fallbackName()
{
    // C++ runs the initialiser of a local static once, even when several threads arrive together;
    // the others wait until the string is complete.
    static QVString* fallback = [] {
        auto* made = new QVString(-1, "Microsoft JhengHei");
        made->length();
        return made;
    }();
    return fallback;
}

// Returns the shared dictionary of a language, building it if there is none. checkInstalled counts
// only for the call that builds: until the dictionaries are forgotten, later calls get the same
// one whatever they pass.
QVDictionary* dictionary(Language language, bool checkInstalled)
{
    // Acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished contents behind it.
    QVDictionary* dict = gDictionaries[language].load(std::memory_order_acquire);
    if (dict) {
        return dict;
    }
    std::lock_guard<std::mutex> lock(gDictionaryMutex[language]);
    // Another thread may have built the dictionary while this one waited for the lock; without a
    // second look it would be built twice and the first one lost. Relaxed order is enough because
    // the mutex already orders the two threads.
    dict = gDictionaries[language].load(std::memory_order_relaxed);
    if (!dict) {
        // Runs with the lock held. std::mutex is not recursive, so nothing called from here may
        // ask for this language's dictionary or forget it.
        dict = CreateLocalizedFontNameDict(*kTables[language], checkInstalled);
        gDictionaries[language].store(dict, std::memory_order_release);
    }
    return dict;
}

// Goes from the exact entry to the dictionary's entry 0 for an unlisted or null name, and to the
// fixed fallback when the dictionary is empty. The result is never null and carries no reference
// for the caller.
QVString* localizedName(Language language, QVString* name, bool checkInstalled)
{
    QVDictionary* dict = dictionary(language, checkInstalled);
    // Happens when installed fonts were checked and no class had one; value(0) would then have no
    // entry to return.
    if (dict->count() == 0) {
        return fallbackName();
    }
    if (name && QVString::CharsOf(name)) {
        if (QVObject* value = dict->objectForKey(name)) {
            return static_cast<QVString*>(value);
        }
    }
    return static_cast<QVString*>(dict->value(0));
}

} // namespace

void _QVPDFFontUtilities_ForgetLocalizedDictionaries()
{
    for (int i = 0; i < kLanguageCount; ++i) {
        std::lock_guard<std::mutex> lock(gDictionaryMutex[i]);
        // The pointer is cleared before the release, so a later call finds null and builds anew.
        // Names handed out earlier belong to the released dictionary; whoever needs one beyond
        // this point must hold its own reference.
        if (QVDictionary* dict = gDictionaries[i].exchange(nullptr)) {
            dict->release(true);
        }
    }
}

// Picks one font per class and enters it under each Western name of that class; the caller owns
// the dictionary. Unchecked, the Simplified Chinese table maps "Arial" to "Microsoft YaHei" and
// "Times" to "FangSong". Checked, with only SimHei reported as installed, "Consolas" is the sole
// key, and localizedName then gives SimHei for other names too.
QVDictionary* CreateLocalizedFontNameDict(const QVLocalizedFontTable& table, bool checkInstalled)
{
    auto* dict = new QVDictionary();
    for (int cls = 0; cls < 4; ++cls) {
        const char* font = nullptr;
        for (const char* const* candidate = table.classes[cls]; candidate && *candidate;
             ++candidate) {
            // Without the check the first candidate wins, whether or not the system has it.
            if (!checkInstalled) {
                font = *candidate;
                break;
            }
            QVString* name = new QVString(-1, *candidate);
            const bool installed = QVPDFFontUtilities::SystemFont_IsFontNameExist(name, false);
            name->release(true);
            if (installed) {
                font = *candidate;
                break;
            }
        }
        // A class without a usable font adds no keys, so its names fall through to the defaults in
        // localizedName.
        if (!font) {
            continue;
        }
        QVString* value = new QVString(-1, font);
        // This string is shared by the keys of its class and handed to callers on many threads, so
        // its lazy count is filled in here as well.
        value->length();
        for (const char* const* generic = genericFontNames[cls]; *generic; ++generic) {
            QVString* key = new QVString(-1, *generic);
            // Counted now: the dictionary is read by many threads once it is shared, and the
            // count is otherwise filled in lazily on first use.
            key->length();
            dict->setObjectForKey(value, key);
            key->release(true);
        }
        value->release(true);
    }
    return dict;
}

// The string is borrowed: do not release it, and retain it if it has to outlive the dictionary.
QVString* QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(QVString* name,
                                                                         bool checkInstalled)
{
    return localizedName(kSimplified, name, checkInstalled);
}

// In a dictionary built without the check, "Times New Roman" gives "DFKai-SB" and "Courier" gives
// "MingLiU Fixed-Width".
QVString* QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseTraditional(QVString* name,
                                                                          bool checkInstalled)
{
    return localizedName(kTraditional, name, checkInstalled);
}

// In a dictionary built without the check, "Arial" gives "Malgun Gothic" and "Times" gives
// "Batang".
QVString* QVPDFFontUtilities::GetLocalizedFontNameDict_Korean(QVString* name, bool checkInstalled)
{
    return localizedName(kKoreanLanguage, name, checkInstalled);
}

// In a dictionary built without the check, "Arial" gives "Yu Gothic" and "Courier New" gives "IPA
// Mincho".
QVString* QVPDFFontUtilities::GetLocalizedFontNameDict_Japanese(QVString* name, bool checkInstalled)
{
    return localizedName(kJapaneseLanguage, name, checkInstalled);
}
