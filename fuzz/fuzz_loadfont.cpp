// LoadFont on arbitrary file contents named .ttf: refused quietly or loaded,
// and undone completely by RemoveAllFonts.
#include "fuzzsupport.h"

#include "fontres/fontloader.h"

#include <QFile>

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
    loader->RemoveAllFonts();
    FUZZ_CHECK(loader->FontNames().isEmpty());
    // The scratch resource file of a loaded font goes with it.
    FUZZ_CHECK(!loaded || !QFile::exists(loader->TempFotPath()));
    return 0;
}
