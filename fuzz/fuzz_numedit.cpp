// The numeric edit's text reading: arbitrary settings, text and typed keys,
// then the text is committed as on leaving the control. The value stays
// within Min and Max, and the text forms read back.
#include "fuzzsupport.h"

#include "controls/numedit.h"
#include "platform/system/errors.h"

#include <QKeyEvent>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <memory>

namespace {

// Opens the protected steps of the control to the fuzzer.
class ProbeEdit final : public TQvNumEdit
{
public:
    using TQvNumEdit::Commit;
    using TQvNumEdit::DoExit;
    using TQvNumEdit::Reformat;

    void Type(QChar c)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        keyPressEvent(&press);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        keyPressEvent(&press);
    }
};

long double Limit(FuzzedDataProvider &fdp)
{
    switch (fdp.ConsumeIntegralInRange(0, 3)) {
    case 0: return 0;
    case 1: return 99999999.9L;
    case 2: return fdp.ConsumeIntegralInRange<std::int64_t>(-10000000000LL, 10000000000LL);
    default: return fdp.ConsumeFloatingPoint<long double>();
    }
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
    ProbeEdit edit;
    try {
        edit.SetDigitsFrac(fdp.ConsumeIntegralInRange<std::uint8_t>(0, 20));
        edit.SetDigitsInt(fdp.ConsumeIntegralInRange<std::uint8_t>(0, 20));
        edit.SetMin(Limit(fdp));
        edit.SetMax(Limit(fdp));
        edit.SetValue(Limit(fdp));
        edit.SetHex(fdp.ConsumeBool());
    } catch (const EConvertError &) {
        // A text that is no integer cannot switch to hexadecimal.
    }
    const QString text = QString::fromStdString(fdp.ConsumeRandomLengthString(64));

    std::int32_t i = 0;
    long double d = 0;
    (void)TQvNumEdit::TextToInt(text, i);
    (void)TQvNumEdit::TextToDecimal(text, d);

    edit.setText(text);
    while (fdp.remaining_bytes() > 0) {
        const std::uint8_t op = fdp.ConsumeIntegral<std::uint8_t>();
        try {
            switch (op % 8) {
            case 0: edit.Key(Qt::Key_Return); break;
            case 1: edit.Key(Qt::Key_Backspace); break;
            case 2: edit.Key(Qt::Key_Escape); break;
            case 3: edit.setCursorPosition(fdp.ConsumeIntegralInRange(0, 80)); break;
            case 4: edit.DoExit(); break;
            default: edit.Type(QChar(char16_t(fdp.ConsumeIntegralInRange<int>(32, 126)))); break;
            }
        } catch (const EConvertError &) {
        }
    }

    const long double before = edit.Value();
    if (edit.Commit()) {
        FUZZ_CHECK(edit.Value() >= edit.Min() && edit.Value() <= edit.Max());
    } else {
        FUZZ_CHECK(edit.Value() == before || (std::isnan(edit.Value()) && std::isnan(before)));
    }
    // The control's own text forms read back (short of the very edge of the
    // range, where rounding to the shown digits leaves it).
    const long double v = edit.Value();
    if (std::isfinite(v) && std::fabs(v) < 1e4900L) {
        long double back = 0;
        FUZZ_CHECK(TQvNumEdit::TextToDecimal(edit.DecimalText(v), back));
        std::int32_t bits = 0;
        FUZZ_CHECK(TQvNumEdit::TextToInt(TQvNumEdit::HexText(v), bits));
    }
    return 0;
}
