#pragma once

// What the compare window shapes every font with: the features, the named
// instance, the axis values and the language system the user chose from the
// union of what the fonts offer. Each font takes the part it has and ignores
// the rest.

#include "textengine/textface.h"
#include "textengine/textsettings.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

struct TCompareShaping
{
    QMap<QString, bool> features;   // by tag: on or off; a tag not here keeps the font's own choice
    QString instance;               // a named instance's name; "" for each font's default
    QMap<QString, float> axes;      // by tag, over the instance's coordinates
    TLanguageSystem system;         // an empty script: found from the text

    bool operator==(const TCompareShaping &) const = default;
};

// The choices as one face takes them, for that text and size: only features
// its layout tables have, the coordinates of its instance of that name and of
// its axes, and the language system when it declares it.
TTextSettings ShapingForFace(const TCompareShaping &shaping, const TTextFace &face, const QString &text = {},
                             qreal pixelSize = 36);

// A variation axis as the fonts together offer it: the widest range and the
// first font's name and default.
struct TOfferedAxis
{
    QString tag, name;
    float minimum = 0, defaultValue = 0, maximum = 0;
};

// What the fonts offer together, each once, in the order first met (features
// sorted by tag).
struct TShapingOffer
{
    QList<TFontFeature> features;
    QStringList instances;
    QList<TOfferedAxis> axes;
    QList<TLanguageSystem> systems;
    bool operator==(const TShapingOffer &) const;
};
TShapingOffer OfferOf(const QList<std::shared_ptr<const TTextFace>> &faces);
