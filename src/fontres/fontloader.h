#pragma once

// The temporary font loader: font files usable without installing them, and
// the installed families and faces.

#include "platform/system/strings.h"
#include "util/fileutils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <unordered_set>

// Kinds of installed font families, after the font type the system reports.
enum TFontKind : std::uint8_t { fkDevice, fkTrueType, fkRaster, fkOther };
// A set of kinds: bit n stands for the kind of value n.
using TFontKinds = std::uint8_t;
constexpr TFontKinds FontKindBit(TFontKind k) { return TFontKinds(1u << unsigned(k)); }
constexpr TFontKinds AllFontKinds =
    FontKindBit(fkDevice) | FontKindBit(fkTrueType) | FontKindBit(fkRaster) | FontKindBit(fkOther);

// The kind of a reported font type value: exactly 2 device, exactly 4
// TrueType, exactly 1 raster, anything else (combinations too) other.
TFontKind FontKindOfType(int fontType);

// Makes TrueType files usable by the program without installing them, and
// undoes that again. Entry i of TTFFileNames, FontNames and FontFlags
// describes one loaded file; its flags are "F" (the loader wrote the scratch
// resource file for it) and "I" (its face is installed: the same family and
// style, or the very file). Every loaded face is registered for the
// program's own drawing under a family of its own (FaceFamilies), so that
// what is drawn is that face, whatever else of its family is installed.
class TFontLoader
{
public:
    // Fills InstalledFonts with every installed family; the scratch resource
    // file is ScratchDir() + "Temp.FOT".
    TFontLoader();
    // Removes every entry (so every registration the loader made ends).
    virtual ~TFontLoader();
    TFontLoader(const TFontLoader &) = delete;
    TFontLoader &operator=(const TFontLoader &) = delete;

    const QStringList &TTFFileNames() const { return ttfFileNames_; }
    const QStringList &FontNames() const { return fontNames_; }
    const QStringList &FontFlags() const { return fontFlags_; }
    // Installed families, no two equal letter case aside; the caller adds
    // the families it installs.
    QStringList &InstalledFonts() { return installedFonts_; }
    const QStringList &InstalledFonts() const { return installedFonts_; }
    const QString &TempFotPath() const { return tempFotPath_; }
    // Entry i's file as it was when it was loaded (in step with the lists
    // above): installation copies only that very file.
    const QList<TFileIdentity> &FileIdentities() const { return fileIdentities_; }
    // Entry i's face: the family that draws it (private to the load) and its
    // style name as the font system gives it ("Bold"; empty when unknown).
    const QStringList &FaceFamilies() const { return faceFamilies_; }
    const QStringList &FontStyles() const { return fontStyles_; }
    const QList<int> &FaceIndexes() const { return faceIndexes_; }

    // Records a face as installed (the caller installed it): a later load of
    // a face of that family and style gets the flag "I". The family belongs
    // in InstalledFonts too for that.
    void AddInstalledFace(const QStringList &families, const QString &style);
    // After the caller installed entry `entry`'s file as `installedFile`:
    // the family (as the entry names it) joins InstalledFonts unless listed,
    // the face counts as installed under every family of the installed copy,
    // and every window is told that the fonts changed. True when the family
    // was not listed before.
    bool NoteInstalled(int entry, const QString &installedFile);
    // After the caller took installed files away (moved them to the trash):
    // their faces no longer count as installed, though the font system may
    // still list them, and each entry's flag "I" is decided again. Families
    // leave InstalledFonts by the caller's hand.
    void NoteRemoved(const QStringList &files);

    // The one file shown instead of every entry: RemoveAllFonts, then
    // LoadFont. The files removed are let go of once the program is idle
    // (letting go makes the font system read its set again, which would
    // delay the new font on screen); when the load fails, nothing the loader
    // registered stays.
    bool LoadInstead(const QString &fileName, int faceIndex = 0);
    // The same with the first font of a collection that loads, for a
    // collection whose first font is damaged; false when none does.
    bool LoadFirstReadableFaceInstead(const QString &fileName);

    // Registers one TrueType file (extension ".ttf", any letter case); false,
    // without a message and without an entry, when the file is refused. With
    // all font files accepted, ".otf", ".ttc" and ".otc" files pass too; of a
    // collection, face faceIndex (from 0) is the one loaded. The change of
    // fonts is told to every window unless the face is installed.
    bool LoadFont(const QString &fileName, int faceIndex = 0);
    // Whether LoadFont takes every font file type or TrueType files only (the default).
    bool AllFontFiles() const { return allFontFiles_; }
    void SetAllFontFiles(bool all) { allFontFiles_ = all; }
    // The family name behind the marker "FONTRES:" in the first 1024 bytes of
    // a font resource file (at most 33 bytes, up to the first NUL); an empty
    // text, after an error box, when the file cannot be read or lacks the marker.
    QString ExtractFontName(const QString &fotFileName);
    // Undoes entry index; false for an index out of range (nothing changes)
    // or when the system refused to unregister the file (the entry goes anyway).
    bool RemoveFont(int index);
    // Undoes every entry. Outside a TDeferFontRelease nothing the program
    // registered stays with the font system afterwards, files retired by
    // earlier deferred removals included.
    void RemoveAllFonts();

    // Replaces the contents of list by the installed families of the given
    // kinds (first spelling of each, letter case aside) and returns list.
    static QStringList &GetInstalledFontFamilies(QStringList &list, TFontKinds kinds);

private:
    // Whether InstalledFonts holds one of names, compared as the loader
    // shows and cuts names, letter case aside: a look-up in a set of the
    // installed names in that form, made again whenever the list has changed.
    bool isInstalled(const QStringList &names);
    // Whether the face of that file, with these family and style names, is
    // installed: its family is (isInstalled) and so is a face of that family
    // with one of its styles, or the file itself is one of the installed
    // files. A family of which no face is known counts whole, as the family
    // list gives no more.
    bool isInstalledFace(const QString &fileName, const QStringList &families, const QStringList &styles);
    void knowInstalledFaces();

    QStringList ttfFileNames_;
    QStringList fontNames_;
    QStringList fontFlags_;
    QStringList installedFonts_;
    QList<TFileIdentity> fileIdentities_;
    QStringList faceFamilies_;
    QStringList fontStyles_;
    QList<int> faceIndexes_;
    QString tempFotPath_;
    bool allFontFiles_ = false;
    QStringList keyedInstalled_; // the list installedKeys_ was made from
    FoldedTextSet installedKeys_;
    // The installed faces, read when first wanted: "family\nstyle" in the
    // form of installedKey, the families of which a face is known, and the
    // installed files.
    bool facesKnown_ = false;
    FoldedTextSet installedFaceKeys_;
    FoldedTextSet familiesWithFaces_;
    std::unordered_set<QString> installedFiles_;
    // Faces recorded as installed by the caller (with the installed file, ""
    // when unknown), and files taken away since: the installed faces are
    // read again from these and the font system's list.
    struct NotedFace
    {
        QStringList families;
        QString style;
        QString file;
    };
    QList<NotedFace> notedFaces_;
    std::unordered_set<QString> removedFiles_;
    // Per entry, the names and styles its flag "I" was decided by.
    QList<QStringList> entryNames_, entryStyles_;
};

// Searches pattern in buffer[0..highIndex]. On success position is the first
// index of the earliest match (read it only after a true result). Without caseSensitive two
// bytes match when UpCaseUmlaut gives the same byte for both.
bool FindPattern(const std::uint8_t *buffer, int highIndex, const QByteArray &pattern, bool caseSensitive,
                 int &position);

// The upper-case form of a Windows-1252 byte for the case-blind search:
// "a" to "z" and ä, ö, ü; every other byte (ß too) as it is.
std::uint8_t UpCaseUmlaut(std::uint8_t c);
