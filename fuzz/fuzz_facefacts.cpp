// The facts of a face read from arbitrary bytes, as the library's indexer
// reads every file it finds: nothing may crash or hang, a face either gives
// a problem and no facts or facts and no problem, and every list comes as
// promised (runs of characters sorted and apart, tags and languages sorted
// and each once). Seeds (fuzz/seeds/fuzz_facefacts/): a byte choosing the
// face, then a font made by tests/support/make_library_fonts.py.
#include "fuzzsupport.h"

#include "library/facefacts.h"

#include <algorithm>

namespace {

bool StrictlySorted(const QStringList &list)
{
    return std::adjacent_find(list.cbegin(), list.cend(), std::greater_equal<QString>()) == list.cend();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte picks the face (0 to 2, or -1); the rest is the font.
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + (size > 0 ? 1 : 0), qsizetype(size > 0 ? size - 1 : 0));
    const int faceIndex = (choice & 3) == 3 ? -1 : (choice & 3);
    const TFaceFacts f = ReadFaceFacts(bytes, faceIndex);
    const int faces = FaceCountOf(bytes);
    FUZZ_CHECK(faces >= 0);
    FUZZ_CHECK(f.faceIndex == faceIndex);

    // A problem, or facts: never both, never neither.
    FUZZ_CHECK(f.problem.isEmpty() == (f.glyphCount > 0));
    if (!f.problem.isEmpty()) {
        FUZZ_CHECK(f.names.isEmpty() && f.family.isEmpty() && f.style.isEmpty() && f.version.isEmpty());
        FUZZ_CHECK(f.characters.isEmpty() && f.axes.isEmpty() && f.instances.isEmpty() && !f.variable);
        FUZZ_CHECK(f.scripts.isEmpty() && f.languageSystems.isEmpty() && f.features.isEmpty());
        FUZZ_CHECK(f.languages.isEmpty() && f.nearLanguages.isEmpty());
        FUZZ_CHECK(f.outline == TOutlineKind::Unknown && f.fsType == -1 && f.revision == -1);
        return 0;
    }
    FUZZ_CHECK(faceIndex >= 0 && faceIndex < faces);

    FUZZ_CHECK(f.weight >= 1 && f.weight <= 1000);
    FUZZ_CHECK(f.width >= 1 && f.width <= 9);
    FUZZ_CHECK(f.slant >= 0 && f.slant <= 2);
    FUZZ_CHECK(f.fsType >= -1 && f.fsType <= 0xFFFF);

    for (qsizetype i = 0; i < f.characters.size(); ++i) {
        const TCharRange &r = f.characters[i];
        FUZZ_CHECK(r.first <= r.last && r.last <= 0x10FFFF);
        // Runs that touched would have been one.
        FUZZ_CHECK(i == 0 || r.first > f.characters[i - 1].last + 1);
        FUZZ_CHECK(RangesContain(f.characters, r.first) && RangesContain(f.characters, r.last));
        FUZZ_CHECK(!RangesContain(f.characters, r.last + 1));
    }

    FUZZ_CHECK(StrictlySorted(f.scripts));
    FUZZ_CHECK(StrictlySorted(f.features));
    FUZZ_CHECK(StrictlySorted(f.languageSystems));
    for (const QString &system : f.languageSystems)
        FUZZ_CHECK(system.contains(QLatin1Char('/')));
    FUZZ_CHECK(StrictlySorted(f.languages));
    FUZZ_CHECK(StrictlySorted(f.nearLanguages));
    for (const QString &language : f.nearLanguages)
        FUZZ_CHECK(!std::binary_search(f.languages.cbegin(), f.languages.cend(), language));

    FUZZ_CHECK(f.variable == !f.axes.isEmpty());
    for (const TFaceAxis &a : f.axes)
        FUZZ_CHECK(a.tag.size() <= 4 && a.minimum <= a.defaultValue && a.defaultValue <= a.maximum);
    for (const TFaceInstance &i : f.instances)
        FUZZ_CHECK(i.coordinates.size() <= f.axes.size());
    return 0;
}
