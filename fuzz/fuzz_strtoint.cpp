// The class library's number conversions: TryStrToInt against a plain
// reading of its rule, StrToInt alike, and the decimal conversions reading
// back what FloatToStrFixed writes.
#include "fuzzsupport.h"

#include "platform/system/errors.h"
#include "platform/system/formatsettings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <optional>

namespace {

// Leading spaces; "$" and one to eight hexadecimal digits (the 32-bit pattern
// as signed), or an optional sign and decimal digits of a magnitude up to
// 2147483647 (so -2147483648 only in its "$80000000" form).
std::optional<std::int32_t> Reference(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    const QString rest = text.mid(i);
    if (rest.startsWith(QLatin1Char('$'))) {
        const QString hex = rest.mid(1);
        if (hex.isEmpty() || hex.size() > 8)
            return std::nullopt;
        std::uint32_t v = 0;
        for (QChar c : hex) {
            const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
            if (d < 0 || c.unicode() > 127)
                return std::nullopt;
            v = v * 16 + std::uint32_t(d);
        }
        return std::int32_t(v);
    }
    qsizetype j = 0;
    bool negative = false;
    if (j < rest.size() && (rest.at(j) == QLatin1Char('+') || rest.at(j) == QLatin1Char('-')))
        negative = rest.at(j++) == QLatin1Char('-');
    if (j == rest.size())
        return std::nullopt;
    long long v = 0;
    for (; j < rest.size(); ++j) {
        const char16_t c = rest.at(j).unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > 2147483647LL)
            return std::nullopt;
    }
    return std::int32_t(negative ? -v : v);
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
    const int precision = fdp.ConsumeIntegralInRange(0, 20);
    const int digits = fdp.ConsumeIntegralInRange(-1, 20);
    const long double number = fdp.ConsumeFloatingPoint<long double>();
    const QString text = QString::fromStdString(fdp.ConsumeRemainingBytesAsString());

    std::int32_t value = 12345;
    const bool ok = TryStrToInt(text, value);
    const std::optional<std::int32_t> expected = Reference(text);
    FUZZ_CHECK(ok == expected.has_value());
    FUZZ_CHECK(!ok || value == *expected);
    FUZZ_CHECK(ok || value == 12345);
    try {
        const std::int32_t v = StrToInt(text);
        FUZZ_CHECK(ok && v == value);
    } catch (const EConvertError &) {
        FUZZ_CHECK(!ok);
    }
    if (ok && value != INT32_MIN) {
        // Every integer but the lowest reads back from its decimal form.
        std::int32_t again = 0;
        FUZZ_CHECK(TryStrToInt(QString::number(value), again) && again == value);
    }

    long double real = 0;
    (void)TryStrToFloat(text, real);
    const QString fixed = FloatToStrFixed(number, precision, digits);
    if (std::isfinite(number)) {
        long double back = 0;
        FUZZ_CHECK(TryStrToFloat(fixed, back));
        FUZZ_CHECK(std::isfinite(back) || std::fabs(number) > 1e4000L);
    }
    return 0;
}
