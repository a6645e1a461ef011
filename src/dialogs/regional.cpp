// The regional format defaults the program sets at start.
#include "dialogs/regional.h"

#include "platform/system/formatsettings.h"
#include "platform/system/strings.h"

namespace {

// The first character of a string-table text; the setting stays when the text is empty.
void TakeFirstChar(QChar &setting, int id)
{
    const QString s = LoadStr(id);
    if (!s.isEmpty())
        setting = s.at(0);
}

} // namespace

void InitRegionalDefaults()
{
    TFormatSettings &fs = FormatSettings();
    fs.ShortDateFormat = LoadStr(500);
    TakeFirstChar(fs.DateSeparator, 508);
    for (int day = 0; day < 7; ++day)
        fs.ShortDayNames[std::size_t(day)] = LoadStr(501 + day);
    fs.ShortTimeFormat = LoadStr(510);
    fs.LongTimeFormat = LoadStr(511);
    TakeFirstChar(fs.TimeSeparator, 512);
    TakeFirstChar(fs.ThousandSeparator, 513);
    TakeFirstChar(fs.DecimalSeparator, 514);
}
