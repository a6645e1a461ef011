// The settings file class: sections and keys with defaults.
#include "util/inifile.h"

#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/system/formatsettings.h"
#include "platform/system/profile.h"

namespace {
// The read buffer holds 1024 characters with the terminating zero.
constexpr int ReadBufferSize = 1024;
} // namespace

TIniFile::TIniFile(const QString &fileName)
    : FileName_(fileName), batch_(std::make_unique<TProfileBatch>(fileName))
{
}

TIniFile::~TIniFile()
{
    // A failure here cannot be raised any more; show it as the standard
    // error display shows an exception that reached the message loop.
    if (!batch_->Flush())
        Application().ShowException(QStringLiteral("Kann nicht nach %1 schreiben").arg(FileName_));
}

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    return GetPrivateProfileString(Section, Key, Default, FileName_, ReadBufferSize);
}

bool TIniFile::CanHold(const QString &Section, const QString &Key, const QString &Value) const
{
    return ProfileCanHold(Section, Key, Value);
}

void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    if (!WritePrivateProfileString(Section, Key, Value, FileName_))
        RaiseWriteError();
}

std::int32_t TIniFile::ReadInteger(const QString &Section, const QString &Key, std::int32_t Default) const
{
    QString text = ReadString(Section, Key, QString());
    if (text.size() > 2 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')))
        text.replace(0, 2, QStringLiteral("$"));
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : Default;
}

void TIniFile::WriteInteger(const QString &Section, const QString &Key, std::int32_t Value)
{
    WriteString(Section, Key, QString::number(Value));
}

void TIniFile::UpdateFile()
{
    if (!batch_->Flush())
        RaiseWriteError();
}

void TIniFile::RaiseWriteError() const
{
    throw Exception(QStringLiteral("Kann nicht nach %1 schreiben").arg(FileName_));
}
