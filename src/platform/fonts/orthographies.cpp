/*
 * Walks fontconfig's set of languages and unpacks each one's character set into a plain list of
 * code points. Languages without a character set are skipped.
 */
#include "platform/fonts/orthographies.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

QList<TOrthography> FontconfigOrthographies()
{
    QList<TOrthography> list;
    FcStrSet *langs = FcGetLangs();
    if (!langs)
        return list;
    FcStrList *it = FcStrListCreate(langs);
    // Without an iterator the loop ends at once and the list stays empty.
    while (FcChar8 *lang = it ? FcStrListNext(it) : nullptr) {
        const FcCharSet *set = FcLangGetCharSet(lang);
        if (!set)
            continue;
        TOrthography o;
        o.language = QString::fromUtf8(reinterpret_cast<const char *>(lang));
        FcChar32 map[FC_CHARSET_MAP_SIZE];
        FcChar32 next = 0;
        for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
             base = FcCharSetNextPage(set, map, &next)) {
            // Each map covers 256 code points from base, lowest bit first, which keeps the
            // characters ascending: base 0x100, word 2, bit 1 gives 0x141.
            for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word)
                for (int bit = 0; bit < 32; ++bit)
                    if (map[word] & (FcChar32(1) << bit))
                        o.characters.append(char32_t(base + word * 32 + bit));
        }
        list.append(o);
    }
    if (it)
        FcStrListDone(it);
    FcStrSetDestroy(langs);
    std::sort(list.begin(), list.end(), [](const TOrthography &a, const TOrthography &b) { return a.language < b.language; });
    return list;
}
