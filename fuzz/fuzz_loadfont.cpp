// LoadFont on arbitrary file contents named .ttf: refused quietly or loaded,
// and undone completely by RemoveAllFonts. The facts shown of a font are read
// from the same bytes, never failing. A face taken out under a family of its
// own is a font whose face can be taken out again.
#include "fuzzsupport.h"

#include "fontres/fontloader.h"
#include "platform/fonts/fontfacade.h"
#include "platform/fonts/fontresources.h"
#include "platform/fonts/sfntface.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TFontLoader> loader;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    loader = std::make_unique<TFontLoader>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString font = WriteSandboxFile(QStringLiteral("Input.ttf"), reinterpret_cast<const char *>(data), size);
    ResetMessageCount();
    const bool loaded = loader->LoadFont(font);
    // Refusal is silent; a loaded file has read back the resource file the
    // loader wrote itself, which always holds a name.
    FUZZ_CHECK(MessageCount() == 0);
    FUZZ_CHECK(loader->FontNames().size() == (loaded ? 1 : 0));
    FUZZ_CHECK(loader->TTFFileNames().size() == loader->FontNames().size());
    FUZZ_CHECK(loader->FontFlags().size() == loader->FontNames().size());
    FUZZ_CHECK(loader->FaceFamilies().size() == loader->FontNames().size());
    // A loaded face is drawn by the family of its own registration.
    FUZZ_CHECK(!loaded || (!loader->FaceFamilies().value(0).isEmpty()
                           && loader->FaceFamilies().value(0) == RegisteredFaceFamily(font)));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int face = 0; face < 2; ++face) {
        const QByteArray single = SfntFaceUnderFamily(bytes, face, QStringLiteral("Zelvar Fuzz"));
        FUZZ_CHECK(single.isEmpty() || !SfntFaceUnderFamily(single, 0, QStringLiteral("Zelvar Fuzz Again")).isEmpty());
    }
    // Characters are looked up by binary search: the coverage is sorted, each
    // code once, and only a face FreeType opened has any.
    const TFontFacts facts = ReadFontFacts(font);
    FUZZ_CHECK(facts.loaded || facts.coverage.isEmpty());
    FUZZ_CHECK(std::adjacent_find(facts.coverage.cbegin(), facts.coverage.cend(),
                                  [](char32_t a, char32_t b) { return a >= b; })
               == facts.coverage.cend());
    loader->RemoveAllFonts();
    FUZZ_CHECK(loader->FontNames().isEmpty());
    FUZZ_CHECK(RegisteredFaceFamily(font).isEmpty());
    // The scratch resource file of a loaded font goes with it.
    FUZZ_CHECK(!loaded || !QFile::exists(loader->TempFotPath()));
    return 0;
}
