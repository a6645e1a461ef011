#pragma once

#include "platform/fonts/fontfacade.h"

#include <QEvent>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The system's font resources as the program uses them: font resource files
// (.FOT), temporary registration of font files for the program, the list of
// installed families, and the notice that the set of fonts changed.

// Font type values reported for a family; a family may report a combination.
constexpr int FontTypeRaster = 1;
constexpr int FontTypeDevice = 2;
constexpr int FontTypeTrueType = 4;

// A family name as the program shows and prints it: every run of control
// characters and white space becomes one space, none at either end. A font
// may carry any characters in its names; a label shows none of them.
QString ShownFamilyName(const QString &family);

// The family names of a font file as fontconfig (and so Qt) gives them, in
// their shown form, no two alike letter case aside: the names under which the
// same family may be installed (of a collection: of face faceIndex). Empty when
// the file is no font. `namedAs`: see
// ReadFontFileFacts.
QStringList FontFileFamilies(const QString &path, int faceIndex = 0, const QString &namedAs = QString());

// Draws a font alone: characters it lacks show its own missing-glyph box
// instead of being taken from another font. For every font that shows the
// selected font (sample, character display, printed sheets).
void UseFontAlone(QFont &font);

// Writes the font resource file fotPath for the font file ttfPath (relative
// paths are taken from currentPath when it is given). Returns 0 when ttfPath
// is no valid TrueType/OpenType font, when fotPath already exists (it is never
// replaced) or cannot be written; nonzero otherwise. hidden has no meaning here.
// Of a collection the resource file describes face faceIndex (from 0).
//
// The file format is our own: the text "ZELVAR FONT RESOURCE 1" and a line
// feed, then the marker "FONTRES:", the family name in UTF-8 (fontconfig's
// first family of the file in its shown form, the file's name for a font
// without one; at most 255
// bytes), a NUL byte, the absolute path of the font file in UTF-8 and a NUL
// byte. The marker, the name and its NUL always lie within the first 1024 bytes.
int CreateScalableFontResource(unsigned hidden, const QString &fotPath, const QString &ttfPath,
                               const QString &currentPath = QString(), int faceIndex = 0);

// Registers the font file for the program's own use (its families become
// usable in every font the program makes). Registrations are counted per
// path: each successful call needs one RemoveFontResource. Returns the number
// of families the file added, 0 when the file is not accepted.
int AddFontResource(const QString &path);

// Undoes one AddFontResource of the path. False when the path is not
// registered or the system refuses to remove it.
bool RemoveFontResource(const QString &path);

// While an object of this kind lives, the last RemoveFontResource of a file
// takes it out of the program's registrations at once (another removal
// fails, AddFontResource registers it anew) but retires it: Qt keeps the file
// until the program is idle, until more than RetiredFontLimit files wait, or
// until ReleaseRetiredFontResources. Letting go of a file makes Qt read the
// whole font set again at the next font look-up; retiring keeps that out of
// the way between a click and the painting of the next font. A retired file
// never answers for its family: ResolveFontFamily, and AddFontResource of a
// file of the same family, let go of every retired file first.
class TDeferFontRelease
{
public:
    TDeferFontRelease();
    ~TDeferFontRelease();
    TDeferFontRelease(const TDeferFontRelease &) = delete;
    TDeferFontRelease &operator=(const TDeferFontRelease &) = delete;
};

constexpr int RetiredFontLimit = 8;

// True while a TDeferFontRelease lives.
bool FontReleaseDeferred();
// How many retired files Qt still holds.
int RetiredFontResourceCount();
// Lets go of every retired file now. The program does so by itself when it
// is idle, and then has Qt read the font set again at once, so that the next
// font look-up finds it ready.
void ReleaseRetiredFontResources();

// Reports every installed font family once to proc, as long as proc returns
// nonzero. Fonts registered with AddFontResource are not installed and are
// not reported. Returns the last value proc returned (1 when nothing was reported).
using TFontFamilyProc = std::function<int(const QString &faceName, int fontType)>;
int EnumFontFamilies(const TFontFamilyProc &proc);

// Tests (and only tests) replace the system's family list; an empty hook
// restores it.
using TFontFamilySource = std::function<QList<TFontFamilyReport>()>;
void SetFontFamilySource(TFontFamilySource source);

// The notice that the set of fonts changed, sent synchronously to every
// top-level widget of the program (a window reacts in QWidget::event).
class TFontChangeEvent final : public QEvent
{
public:
    TFontChangeEvent() : QEvent(EventType()) {}
    static QEvent::Type EventType();
};

// Sends a TFontChangeEvent to every top-level widget; returns after all have
// handled it.
void BroadcastFontChange();

// The family that a font asked for faceName gets, as face names resolve on
// the program's original platform, which keeps 31 characters of a family name:
// an installed or registered family whose name equals faceName, else one whose
// shown name equals faceName's, else one whose shown name cut to 31
// characters equals faceName's cut so, letter case aside. faceName itself when no family matches (the font then falls back as
// usual). Build fonts from ResolveFontFamily(name) so that long family names
// do not fall back.
QString ResolveFontFamily(const QString &faceName);
