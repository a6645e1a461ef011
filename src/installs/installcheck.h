#pragma once

// The look at what is installed before a face is installed: the same bytes,
// another version of the same face, or a face in a folder Zelvar does not
// change.

#include "fontres/fontdifferences.h"
#include "installs/installlog.h"

#include <QList>
#include <QString>

// An installed file of the face to be installed.
struct TInstalledVersion
{
    QString file;
    int face = 0;
    bool sameBytes = false;
    // In the user's font folder (Zelvar may change it) or elsewhere (a system
    // folder, never changed).
    bool userFolder = false;
    // Installed by Zelvar and unchanged since: it may be replaced.
    bool byZelvar = false;
};

// What the check found, most telling first.
enum class TInstallFinding {
    Nothing,      // nothing of the face: install as always
    SameName,     // a file of the target's name that is no version of the face
    SameBytes,    // the very bytes are installed: nothing to copy
    OtherVersion, // another version of the face in the user's font folder
    SystemFace,   // the face is installed in a folder Zelvar does not change
};

struct TInstallCheck
{
    TInstallFinding finding = TInstallFinding::Nothing;
    // The installed files of the face (the one the finding is about first).
    QList<TInstalledVersion> versions;
    // The source against the first of versions (for OtherVersion and SystemFace).
    TFontComparison comparison;
    TFontFacts sourceFacts, installedFacts;
    // The message the user is shown, without the question.
    QString Message(const QString &family, const QString &style) const;
};

// Looks at the faces fontconfig lists for family and style (letter case
// aside, as shown) and at the file `target` in the user's font folder
// `fontsDir`, for the face `faceIndex` of `source`.
TInstallCheck CheckBeforeInstall(const QString &source, int faceIndex, const QString &family, const QString &style,
                                 const QString &target, const QString &fontsDir, const TInstallLog &log);

// A free name beside `target` in its folder: "a-2.ttf", "a-3.ttf", ...
QString NameBeside(const QString &target);
