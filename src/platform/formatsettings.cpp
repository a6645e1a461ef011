#include "platform/formatsettings.h"

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

// Provisional: replaced by the full pattern formatter.
QString FormatDateTime(const QString &pattern, const QDateTime &when)
{
    Q_UNUSED(pattern);
    return when.toString(QStringLiteral("MM-dd-yy"));
}
