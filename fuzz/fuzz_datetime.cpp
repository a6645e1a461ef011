// Date-time formatting of arbitrary patterns, with arbitrary regional
// formats behind the "c", "t" and "ddddd" shortcuts.
#include "fuzzsupport.h"

#include "platform/system/formatsettings.h"

#include <fuzzer/FuzzedDataProvider.h>

// Cuts each input into optional regional formats, a date and time that exist, and a pattern, then
// formats them and bounds the length of the result. The formats sit in settings that outlive the
// call, so each run copies them first and puts the copy back last.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const TFormatSettings saved = FormatSettings();
    // A reference, so the assignments below change the shared settings themselves, while saved
    // stays a copy.
    TFormatSettings &fs = FormatSettings();
    if (fdp.ConsumeBool()) {
        fs.ShortDateFormat = QString::fromStdString(fdp.ConsumeRandomLengthString(16));
        fs.ShortTimeFormat = QString::fromStdString(fdp.ConsumeRandomLengthString(16));
        fs.LongTimeFormat = QString::fromStdString(fdp.ConsumeRandomLengthString(16));
        fs.DateSeparator = QChar(fdp.ConsumeIntegral<char16_t>());
        fs.TimeSeparator = QChar(fdp.ConsumeIntegral<char16_t>());
    }
    // Days stop at 28, which even February has, so every combination is a valid date.
    const QDate date(fdp.ConsumeIntegralInRange(1, 9999), fdp.ConsumeIntegralInRange(1, 12),
                     fdp.ConsumeIntegralInRange(1, 28));
    const QTime time = QTime::fromMSecsSinceStartOfDay(fdp.ConsumeIntegralInRange(0, 86399999));
    // Takes all that is left, so it must be the last read.
    const QString pattern = QString::fromStdString(fdp.ConsumeRemainingBytesAsString());

    const QString out = FormatDateTime(pattern, QDateTime(date, time));
    // No pattern character makes more than a bounded amount of text.
    FUZZ_CHECK(out.size() <= 100000 * (pattern.size() + 1));
    fs = saved;
    return 0;
}
