#pragma once

// What a text is shaped with beyond the face: the text, its size and the
// user's choices of features, variation coordinates and language system.
// Shared by the inspector's views, the printed sheets and the compare window,
// with the one-line account of the choices that printed pages carry.

#include "textengine/textface.h"

#include <QMap>
#include <QString>

class TShapedText;

struct TTextSettings
{
    QString text;
    qreal pixelSize = 36;
    QMap<QString, bool> features;    // set on or off by the user, by tag
    QMap<QString, float> variations; // axis coordinates by tag; absent: default
    TLanguageSystem system;          // empty script: found from the text
};

// Applies the settings to a shaped text (the size too, not the text).
void ApplySettings(const TTextSettings &settings, TShapedText &shaped);

// The named instance of the face the settings' coordinates match (an axis not
// set counts at its default); -1 when none does or the face has no axes.
int MatchingInstance(const TTextSettings &settings, const TTextFace &face);

// The settings in one line of the user's words, for a page's footer:
// "Features: smcp on, liga off · Instance: Bold · Language: Latin / Turkish".
// The instance part only for a face with axes, and when asked for (a sheet
// of every instance leaves it out).
QString DescribeSettings(const TTextSettings &settings, const TTextFace &face, bool withInstance = true);

// A language system in words ("Latin / Turkish", "Latin / default");
// "automatic" for an empty script. Tags no name is known for stay tags.
QString LanguageSystemName(const TLanguageSystem &system);
