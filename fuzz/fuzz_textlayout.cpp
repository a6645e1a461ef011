// The report's text rules without a surface: segments, placeholders, column
// formats, SplitAtSeparator, and FitToWidth against shortening a character
// at a time.
#include "fuzzsupport.h"

#include "report/report.h"
#include "report/textlayout.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

QString Text(FuzzedDataProvider &fdp, std::size_t max)
{
    return QString::fromStdString(fdp.ConsumeRandomLengthString(max));
}

// The obvious FitToWidth: drop a character at a time while too wide, keep one at least.
QString PlainFit(const QString &text, int width, const TTextMeasure &measure)
{
    QString s = text;
    while (CharacterCount(s) > 1 && measure(s) > width) {
        s.chop(1);
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const QChar separator(fdp.ConsumeIntegral<char16_t>());
    const QString marker = Text(fdp, 3);
    const QString token = Text(fdp, 8);
    const QString value = Text(fdp, 8);
    const int width = fdp.ConsumeIntegralInRange(-5, 400);
    const bool breakAtCharacters = fdp.ConsumeBool();
    // Widths per character code: a proportional measure, as fonts have.
    std::vector<int> widths(128);
    for (int &w : widths)
        w = fdp.ConsumeIntegralInRange(0, 12);
    const QString text = Text(fdp, 200);
    const QString format = QString::fromStdString(fdp.ConsumeRemainingBytesAsString());

    QString left, centre, right;
    const bool any = SplitSegments(text, left, centre, right);
    FUZZ_CHECK(any == (!left.isEmpty() || !centre.isEmpty() || !right.isEmpty()));
    const QString segment = ExtractSegment(text, marker);
    FUZZ_CHECK(segment.size() <= text.size());

    const QString replaced = ReplaceToken(token, value, text);
    if (token.isEmpty() || value.contains(token) || !text.contains(token))
        FUZZ_CHECK(replaced == text);

    TPlaceholderValues values;
    values.LineNumber = fdp.ConsumeIntegral<int>();
    values.PageNumber = width;
    values.StartTime = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    values.ExeName = value;
    (void)ExpandPlaceholderValues(text, values);

    const QStringList parts = SplitAtSeparator(text, separator);
    FUZZ_CHECK(text.isEmpty() ? parts.isEmpty() : parts.join(separator) == text);

    const TColumnFormat column = ParseColumnFormatText(format);
    FUZZ_CHECK(column.IsNumber || column.Width == 1.0);
    double number = 0;
    (void)TextToFloat(format, number);
    (void)TrimBlanks(text);

    int measured = 0;
    const TTextMeasure measure = [&](const QString &s) {
        ++measured;
        int w = 0;
        for (QChar c : s)
            w += widths[c.unicode() % 128];
        return w;
    };
    const QString fitted = FitToWidth(text, width, false, measure);
    FUZZ_CHECK(fitted == PlainFit(text, width, measure));
    const QString broken = FitToWidth(text, width, breakAtCharacters, measure);
    FUZZ_CHECK(text.startsWith(broken));
    FUZZ_CHECK(text.isEmpty() || !broken.isEmpty());
    // Guesses from single characters' widths, right or wrong, change nothing.
    const TCharAdvance rightGuess = [&](char32_t c) { return double(widths[c % 128]); };
    const TCharAdvance wrongGuess = [&](char32_t c) { return double(widths[(c * 7) % 128]) * 0.75; };
    FUZZ_CHECK(FitToWidth(text, width, breakAtCharacters, measure, rightGuess) == broken);
    FUZZ_CHECK(FitToWidth(text, width, breakAtCharacters, measure, wrongGuess) == broken);
    // A measure that does not grow with the text must not hang the search.
    int calls = 0;
    (void)FitToWidth(text, width, breakAtCharacters, [&](const QString &s) {
        ++calls;
        return int((s.size() * 7919 + calls) % 301);
    });
    return 0;
}
