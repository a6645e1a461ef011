// The name extraction from font resource files: FindPattern against a plain
// search, and ExtractFontName on arbitrary file contents.
#include "fuzzsupport.h"

#include "fontres/fontloader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<TFontLoader> loader;

// The first index where pattern matches, or -1; the obvious way.
int PlainSearch(const std::vector<std::uint8_t> &buffer, const std::string &pattern, bool caseSensitive)
{
    const std::size_t n = pattern.size();
    for (std::size_t p = 0; p + n <= buffer.size(); ++p) {
        std::size_t k = 0;
        for (; k < n; ++k) {
            const auto a = std::uint8_t(pattern[k]);
            const auto b = buffer[p + k];
            if (caseSensitive ? a != b : UpCaseUmlaut(a) != UpCaseUmlaut(b))
                break;
        }
        if (k == n)
            return int(p);
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    loader = std::make_unique<TFontLoader>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        FuzzedDataProvider fdp(data, size);
        const bool caseSensitive = fdp.ConsumeBool();
        const std::string pattern = fdp.ConsumeRandomLengthString(12);
        const std::vector<std::uint8_t> buffer = fdp.ConsumeRemainingBytes<std::uint8_t>();
        int position = 0;
        const bool found = FindPattern(buffer.data(), int(buffer.size()) - 1, QByteArray::fromStdString(pattern),
                                       caseSensitive, position);
        const int expected = PlainSearch(buffer, pattern, caseSensitive);
        FUZZ_CHECK(found == (expected >= 0));
        FUZZ_CHECK(!found || position == expected);
    }

    // The whole input as a resource file.
    const QString fot = WriteSandboxFile(QStringLiteral("Input.FOT"), reinterpret_cast<const char *>(data), size);
    ResetMessageCount();
    const QString name = loader->ExtractFontName(fot);
    const QByteArray head = QByteArray(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 1024)));
    const bool marker = head.contains("FONTRES:");
    // A file with the marker gives its name without complaint; one without
    // gives an empty name after exactly one message.
    FUZZ_CHECK(MessageCount() == (marker ? 0 : 1));
    FUZZ_CHECK(marker || name.isEmpty());
    FUZZ_CHECK(name.size() <= 33);
    return 0;
}
