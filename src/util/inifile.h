#pragma once

// The settings file class: sections and keys with defaults.

#include <QString>
#include <cstdint>
#include <memory>

class TProfileBatch;

// A settings file of the private-profile kind: sections of key=value lines,
// names matched without regard to letter case, values kept exactly as
// written. Create one for a batch of reads or writes and free it after.
//
// The writes of one instance replace the file once, at UpdateFile() or when
// the instance is freed; a write still raises at once when the file's
// directory cannot take it. Call UpdateFile() at the end of a batch of
// writes to see a failure of that last step as the exception as well.
class TIniFile final
{
public:
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    const QString &FileName() const { return FileName_; }

    // The stored value (at most 1023 characters), or Default.
    QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
    // Whether WriteString can store these texts in a line of the file (no
    // line break in any of them, among other rules); it raises when not.
    bool CanHold(const QString &Section, const QString &Key, const QString &Value) const;
    // Raises Exception "Kann nicht nach <file> schreiben" on failure.
    void WriteString(const QString &Section, const QString &Key, const QString &Value);
    // "0x"/"0X" followed by more is read as "$" hexadecimal; Default when the
    // text is not an integer.
    std::int32_t ReadInteger(const QString &Section, const QString &Key, std::int32_t Default) const;
    void WriteInteger(const QString &Section, const QString &Key, std::int32_t Value);

    // Writes what this instance holds back; raises like WriteString.
    void UpdateFile();

private:
    [[noreturn]] void RaiseWriteError() const;

    QString FileName_;
    std::unique_ptr<TProfileBatch> batch_;
};
