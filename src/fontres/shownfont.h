#pragma once

// The font the main window shows, in one place: a face of a loaded file or
// an installed family, with its names, installed state, faces and facts; and
// the rules about it that need no window.

#include "platform/fonts/fontfacade.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class TFontLoader;

class TShownFont
{
public:
    // The face of loader entry `entry` (of a collection with several faces,
    // the faces are listed when withFaces is true).
    static TShownFont OfLoadedFile(const TFontLoader &loader, int entry, bool withFaces);
    // An installed family, drawn as the font system gives it; its facts are
    // those of the file fontconfig takes for its regular face, if any.
    static TShownFont OfInstalledFamily(const QString &family);

    // The file shown ("" for an installed family) and its face.
    const QString &File() const { return file_; }
    int Face() const { return face_; }
    // The family as shown and printed, and the face's style beside it (empty
    // for a regular face and for an installed family).
    const QString &Family() const { return family_; }
    const QString &Style() const { return style_; }
    // Family and style, as sheets name the font.
    QString Name() const;
    // The family the sample, the character display and the sheets draw with.
    const QString &DrawFamily() const { return drawFamily_; }
    // This very face is installed (always, for an installed family).
    bool Installed() const { return installed_; }
    // After its face was installed or taken back elsewhere.
    void SetInstalled(bool installed) { installed_ = installed; }
    // The face's outlines are CFF: an OpenType font, not a TrueType one.
    bool CffOutlines() const { return cffOutlines_; }
    // The faces of a collection of several fonts; empty otherwise.
    const QList<TFontFaceName> &Faces() const { return faces_; }

    // The facts of the face, read when first asked for (null when there is no
    // file to read them from). Reading them takes a while: a window asks once
    // the font is on screen.
    // Copies share them: read by one, read for all.
    const TFontFacts *Facts() const;
    bool FactsRead() const { return facts_->read; }

private:
    QString file_;
    int face_ = 0;
    QString family_, style_, drawFamily_;
    bool installed_ = false;
    bool cffOutlines_ = false;
    QList<TFontFaceName> faces_;
    struct LazyFacts
    {
        QString file;
        int face = 0;
        bool read = false;
        std::unique_ptr<const TFontFacts> facts;
    };
    std::shared_ptr<LazyFacts> facts_ = std::make_shared<LazyFacts>();
};

// The font `base` made for `family` (as the font system resolves face names),
// drawn alone when `alone` (characters it lacks show its own missing-glyph
// box) or with the usual fallbacks otherwise; size and styles kept.
QFont FontOfFamily(const QFont &base, const QString &family, bool alone);

// Whether the copy of a font file still holds the font shown under
// `shownFamily`: one of its faces carries that family as it will be named once
// installed as `installedAs` (a face without a family name of its own takes
// the installed file's name). A family shown cut short (a name of 30 bytes
// or more read from a resource file) matches by its start.
// Why a file cannot be shown, for the status line: its name and the reason
// the font system gives ("a.ttf: the file is empty"); a file of another type
// than the loader takes says so.
QString FontLoadProblem(const QString &fileName, int faceIndex, const QString &displayName);

bool CopyHoldsShownFamily(const QString &copy, const QString &shownFamily, const QString &installedAs);
