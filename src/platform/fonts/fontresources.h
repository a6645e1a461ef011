#pragma once

// The system's font resources as the program uses them: resource files,
// temporary registration, installed families, the font change notice.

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

// A face's style name as the program shows it beside the family: the font
// system's style name in the form of ShownFamilyName, or nothing for a
// regular face ("Regular", "Book", "Normal", "Roman", "Plain", "Standard",
// or no name), which the family alone names.
QString ShownStyleName(const QString &style);

// The family names of a font file as fontconfig (and so Qt) gives them, in
// their shown form, no two alike letter case aside: the names under which the
// same family may be installed (of a collection: of face faceIndex). Empty when
// the file is no font. `namedAs`: see
// ReadFontFileFacts.
QStringList FontFileFamilies(const QString &path, int faceIndex = 0, const QString &namedAs = QString());
// The same, of facts already read.
QStringList ShownFamilies(const TFontFileFacts &facts);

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

// Registers face faceIndex of the font file (of a single font: 0) for the
// program's own drawing, under a family name private to this registration
// (RegisteredFaceFamily): a font made with that family draws this face and
// nothing else, whatever is installed or registered under the names the
// face carries. Registrations are counted per path and face: each successful
// call needs one RemoveFontResource. Returns 1, or 0 when the file is not
// accepted.
int AddFontResource(const QString &path, int faceIndex = 0);

// The family under which a registered face draws; empty when the face is
// not registered.
QString RegisteredFaceFamily(const QString &path, int faceIndex = 0);

// Undoes one AddFontResource of the path and face. False when it is not
// registered or the system refuses to remove it.
bool RemoveFontResource(const QString &path, int faceIndex = 0);

// While an object of this kind lives, the last RemoveFontResource of a file
// takes it out of the program's registrations at once (another removal
// fails, AddFontResource registers it anew) but retires it: Qt keeps the file
// until the program is idle, until more than RetiredFontLimit files wait, or
// until ReleaseRetiredFontResources. Letting go of a file makes Qt read the
// whole font set again at the next font look-up; retiring keeps that out of
// the way between a click and the painting of the next font. A retired file
// never answers for any family the program asks for: its family is private
// to its registration.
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

// Every installed face (fontconfig's system font set). Tests (and only
// tests) replace it; an empty hook restores it.
QList<TInstalledFace> InstalledFontFaces();
using TFontFaceSource = std::function<QList<TInstalledFace>()>;
void SetFontFaceSource(TFontFaceSource source);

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
