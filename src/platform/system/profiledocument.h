#pragma once

// The parsed settings file of the private-profile reader and writer: the
// file's bytes with the start of every line, the sections looked into and
// their keys, and the lines that writes make. Used by profile.cpp alone.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace profile_document {


// Lines are numbered by one id: the lines of the file first (0 .. lines - 1),
// then the lines made by writes (new and changed lines).
using LineId = quint32;

constexpr quint32 NoLine = quint32(-1);

// The biggest file the 32-bit line offsets can hold.
constexpr qint64 MaxFileSize = qint64(0xFFFFFFF0u);

inline constexpr char Bom[] = "\xEF\xBB\xBF";

struct MadeLine
{
    QByteArray raw; // without its line break
    bool cr = false; // its break is "\r\n"
};

// A section that was looked into: its lines in order, header first, and its keys.
struct SectionState
{
    std::vector<LineId> ids;
    QHash<QString, quint32> keys; // folded key -> position in ids (first occurrence)
    quint32 fileHeader = NoLine;  // its header line in the file; NoLine for a section made by a write
    quint32 fileEnd = 0;          // the file's line after its last
};

inline bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The lookup form of a section or key name: blanks around it dropped, case folded.
inline QString Fold(const QString &name)
{
    // Most names are ASCII without blanks around them: fold those in one pass.
    const qsizetype n = name.size();
    const QChar *p = name.constData(); // utf16() would copy a literal
    if (n > 0 && p[0] > u' ' && p[n - 1] > u' ') {
        bool ascii = true;
        bool upper = false;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = p[i].unicode();
            ascii = c < 0x80;
            upper = upper || (c >= u'A' && c <= u'Z');
        }
        if (ascii) {
            if (!upper)
                return name;
            QString folded(name);
            for (QChar &c : folded)
                if (c >= u'A' && c <= u'Z')
                    c = QChar(c.unicode() + (u'a' - u'A'));
            return folded;
        }
    }
    return name.trimmed().toCaseFolded();
}

inline bool IsBlank(QByteArrayView raw)
{
    for (char c : raw)
        if (!IsBlankChar(c))
            return false;
    return true;
}

// The name inside a header line "[name]": up to "]", or to the end of a line
// without one.
inline QByteArrayView HeaderNameOf(QByteArrayView raw)
{
    qsizetype i = 0;
    while (i < raw.size() && IsBlankChar(raw[i]))
        ++i;
    const QByteArrayView rest = raw.sliced(std::min(i + 1, raw.size()));
    const qsizetype end = rest.indexOf(']');
    return end < 0 ? rest : rest.first(end);
}

inline bool IsAsciiSpace(uchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the name of a header line folds to `folded`. Plain ASCII names
// are compared in place, with an early end at the first difference.
inline bool HeaderMatches(QByteArrayView line, const QString &folded)
{
    const QByteArrayView name = HeaderNameOf(line);
    auto slow = [&] { return Fold(QString::fromUtf8(name)) == folded; };
    const QChar *f = folded.constData();
    const qsizetype fn = folded.size();
    qsizetype i = 0;
    while (i < name.size() && IsAsciiSpace(uchar(name[i])))
        ++i;
    qsizetype k = 0;
    for (; i < name.size(); ++i) {
        uchar c = uchar(name[i]);
        if (c >= 0x80)
            return slow(); // a character beyond ASCII folds or trims as Unicode says
        if (k < fn) {
            if (c >= 'A' && c <= 'Z')
                c = uchar(c + ('a' - 'A'));
            if (f[k].unicode() != char16_t(c))
                return false;
            ++k;
        } else if (!IsAsciiSpace(c)) {
            return false;
        }
    }
    return k == fn;
}

// One parsed settings file. The file's bytes are kept whole with the start of
// every line, and only the sections that are looked into get an index of
// their keys: a file of a million sections costs little more than its size.
class Document
{
public:
    Document() : starts_{0} {}

    // False when the file is too big to hold.
    bool Parse(QByteArray bytes)
    {
        *this = Document();
        if (bytes.size() > MaxFileSize)
            return false;
        data_ = std::move(bytes);
        const char *p = data_.constData();
        const qsizetype size = data_.size();
        qsizetype pos = 0;
        if (data_.startsWith(Bom)) {
            bom_ = true;
            pos = 3;
        }
        starts_.clear();
        starts_.reserve(size_t(std::count(p + pos, p + size, '\n')) + 2);
        while (pos < size) {
            // Lines are mostly short: one pass over each, without a call per line.
            qsizetype i = pos;
            while (i < size && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\f' || p[i] == '\v'))
                ++i;
            if (i < size && p[i] == '[')
                headers_.push_back(quint32(starts_.size()));
            while (i < size && p[i] != '\n')
                ++i;
            if (starts_.empty())
                crlf_ = i > pos && p[i - 1] == '\r';
            starts_.push_back(quint32(pos));
            pos = i + 1;
        }
        // One more start: the end of the last line's break, or one past the
        // end of a last line without a break.
        starts_.push_back(quint32(std::max(pos, bom_ ? qsizetype(3) : qsizetype(0))));
        return true;
    }

    QByteArray Serialize() const
    {
        qsizetype total = data_.size() + 1;
        for (const MadeLine &m : made_)
            total += m.raw.size() + 2;
        QByteArray out;
        out.reserve(total);
        if (bom_)
            out.append(Bom);
        // The sections looked into, in the order of the file.
        std::vector<const SectionState *> inFile;
        for (const auto &s : sections_)
            if (s->fileHeader != NoLine)
                inFile.push_back(s.get());
        std::sort(inFile.begin(), inFile.end(),
                  [](const SectionState *a, const SectionState *b) { return a->fileHeader < b->fileHeader; });
        quint32 next = 0;
        for (const SectionState *s : inFile) {
            AppendFileLines(out, next, s->fileHeader);
            for (LineId id : s->ids)
                AppendLine(out, id);
            next = s->fileEnd;
        }
        AppendFileLines(out, next, FileLines());
        for (int index : newSections_)
            for (LineId id : sections_[size_t(index)]->ids)
                AppendLine(out, id);
        return out;
    }

    // The section of that name that comes first, or null.
    SectionState *Find(const QString &section)
    {
        if (hasLast_ && section == lastName_)
            return lastSection_;
        const QString folded = Fold(section);
        SectionState *found = nullptr;
        auto it = byName_.constFind(folded);
        if (it != byName_.constEnd()) {
            found = it.value() < 0 ? nullptr : sections_[size_t(it.value())].get();
        } else {
            int index = -1;
            for (size_t h = 0; h < headers_.size(); ++h) {
                const quint32 line = headers_[h];
                if (HeaderMatches(FileLine(line), folded)) {
                    index = Open(line, h + 1 < headers_.size() ? headers_[h + 1] : FileLines());
                    break;
                }
            }
            byName_.insert(folded, index);
            found = index < 0 ? nullptr : sections_[size_t(index)].get();
        }
        hasLast_ = true;
        lastName_ = section;
        lastSection_ = found;
        return found;
    }

    // The value of key in the section, or false when it has none.
    bool Value(const SectionState &sec, const QString &key, QByteArrayView &value) const
    {
        auto it = sec.keys.constFind(Fold(key));
        if (it == sec.keys.constEnd())
            return false;
        const QByteArrayView raw = Line(sec.ids[it.value()]);
        value = raw.sliced(raw.indexOf('=') + 1);
        return true;
    }

    void SetValue(const QString &section, const QString &key, const QString &value)
    {
        SectionState *sec = Find(section);
        if (!sec) {
            auto made = std::make_unique<SectionState>();
            made->ids.push_back(Make('[' + section.toUtf8() + ']', crlf_));
            sections_.push_back(std::move(made));
            const int index = int(sections_.size() - 1);
            newSections_.push_back(index);
            byName_.insert(Fold(section), index);
            hasLast_ = false;
            sec = sections_.back().get();
        }
        const QString folded = Fold(key);
        auto it = sec->keys.constFind(folded);
        if (it != sec->keys.constEnd()) {
            // Keep the key as the file spells it; replace the value. A value
            // equal to what the line reads as keeps the line's own bytes,
            // also those that are not UTF-8.
            LineId &id = sec->ids[it.value()];
            const QByteArrayView raw = Line(id);
            const qsizetype eq = raw.indexOf('=');
            if (QString::fromUtf8(raw.sliced(eq + 1)) == value)
                return;
            QByteArray changed = raw.first(eq + 1).toByteArray() + value.toUtf8();
            if (id >= FileLines())
                made_[id - FileLines()].raw = std::move(changed);
            else
                id = Make(std::move(changed), LineCr(id));
            return;
        }
        // A new key goes after the section's last line that is not blank.
        size_t pos = sec->ids.size();
        while (pos > 1 && IsBlank(Line(sec->ids[pos - 1])))
            --pos;
        sec->ids.insert(sec->ids.begin() + qsizetype(pos), Make(QString(key % QLatin1Char('=') % value).toUtf8(), crlf_));
        sec->keys.insert(folded, quint32(pos)); // only blank lines follow, so no other position moves
    }

private:
    quint32 FileLines() const { return quint32(starts_.size() - 1); }

    // A line of the file without its line break (and without the "\r" before it).
    QByteArrayView FileLine(quint32 line) const
    {
        const qsizetype start = starts_[line];
        qsizetype end = qsizetype(starts_[line + 1]) - 1;
        if (end > data_.size())
            end = data_.size();
        if (end > start && data_[end - 1] == '\r')
            --end;
        return QByteArrayView(data_.constData() + start, end - start);
    }

    bool LineCr(quint32 line) const
    {
        qsizetype end = qsizetype(starts_[line + 1]) - 1;
        if (end > data_.size())
            end = data_.size();
        return end > qsizetype(starts_[line]) && data_[end - 1] == '\r';
    }

    QByteArrayView Line(LineId id) const
    {
        return id < FileLines() ? FileLine(id) : QByteArrayView(made_[id - FileLines()].raw);
    }

    LineId Make(QByteArray raw, bool cr)
    {
        made_.push_back({std::move(raw), cr});
        return FileLines() + LineId(made_.size() - 1);
    }

    // Makes the state of the file's section [header, end): its index in sections_.
    int Open(quint32 header, quint32 end)
    {
        auto sec = std::make_unique<SectionState>();
        sec->fileHeader = header;
        sec->fileEnd = end;
        sec->ids.reserve(end - header);
        for (quint32 line = header; line < end; ++line) {
            sec->ids.push_back(line);
            if (line == header)
                continue;
            const QByteArrayView raw = FileLine(line);
            const qsizetype eq = raw.indexOf('=');
            if (eq < 0)
                continue;
            const QString key = Fold(QString::fromUtf8(raw.first(eq)));
            if (!sec->keys.contains(key))
                sec->keys.insert(key, line - header);
        }
        sections_.push_back(std::move(sec));
        return int(sections_.size() - 1);
    }

    // Lines [from, to) of the file as they are, breaks included; a last line
    // without a break gets one.
    void AppendFileLines(QByteArray &out, quint32 from, quint32 to) const
    {
        if (from >= to)
            return;
        const qsizetype start = starts_[from];
        const qsizetype end = std::min<qsizetype>(starts_[to], data_.size());
        out.append(data_.constData() + start, end - start);
        if (qsizetype(starts_[to]) > data_.size())
            out.append('\n');
    }

    void AppendLine(QByteArray &out, LineId id) const
    {
        if (id < FileLines()) {
            AppendFileLines(out, id, id + 1);
            return;
        }
        const MadeLine &m = made_[id - FileLines()];
        out.append(m.raw);
        out.append(m.cr ? "\r\n" : "\n");
    }

    QByteArray data_;
    bool bom_ = false;
    bool crlf_ = false;             // new lines break as the first line does
    std::vector<quint32> starts_;   // line i is data_[starts_[i], starts_[i + 1] - 1)
    std::vector<quint32> headers_;  // the file's header lines, in order
    std::vector<MadeLine> made_;    // lines made by writes: id FileLines() + index
    std::vector<std::unique_ptr<SectionState>> sections_; // the sections looked into or made
    std::vector<int> newSections_;  // the sections made, in order (after the file's lines)
    QHash<QString, int> byName_;    // folded name -> index in sections_, -1: not in the file
    // The section found last, by the name as the caller spelled it: a batch
    // of calls names the same section again and again.
    bool hasLast_ = false;
    QString lastName_;
    SectionState *lastSection_ = nullptr;
};

} // namespace profile_document
