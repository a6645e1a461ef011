// The compare window's shaping choices and what each font takes of them.
#include "compare/compareshaping.h"

#include <algorithm>

// Reduces one shared set of shaping choices to what a single face supports, and gathers from
// several faces the union of what can be chosen. The union may hold features, instances or axis
// ranges that a given face lacks, so the choices are matched against each face again before they
// become its text settings. Both directions match features and axes by tag and instances by name.
TTextSettings ShapingForFace(const TCompareShaping &shaping, const TTextFace &face, const QString &text,
                             qreal pixelSize)
{
    TTextSettings own;
    own.text = text;
    own.pixelSize = pixelSize;
    // Walks the face's features rather than the choices, so tags the face lacks drop out. A
    // feature switched off is passed on as off; one not chosen is left out.
    if (!shaping.features.isEmpty())
        for (const TFontFeature &f : face.Features())
            if (const auto it = shaping.features.constFind(f.tag); it != shaping.features.cend())
                own.features.insert(f.tag, *it);
    const QList<TFontAxis> axes = face.Axes();
    if (!shaping.instance.isEmpty())
        for (const TNamedInstance &instance : face.NamedInstances())
            if (instance.name == shaping.instance) {
                // Coordinates belong to axes by position; the shorter list sets the limit, so
                // neither is read past its end.
                for (int i = 0; i < std::min(axes.size(), instance.coordinates.size()); ++i)
                    own.variations.insert(axes[i].tag, instance.coordinates[i]);
                break;
            }
    // Runs after the instance so that a single axis value overrides its coordinate. The clamp is
    // needed because the offered range may be wider than this face's: 900 on an axis from 100 to
    // 700 becomes 700.
    for (const TFontAxis &axis : axes)
        if (const auto it = shaping.axes.constFind(axis.tag); it != shaping.axes.cend())
            own.variations.insert(axis.tag, std::clamp(*it, axis.minimum, axis.maximum));
    if (!shaping.system.script.isEmpty() && face.LanguageSystems().contains(shaping.system))
        own.system = shaping.system;
    return own;
}

// Order counts: lists with the same entries in different positions are unequal.
bool TShapingOffer::operator==(const TShapingOffer &other) const
{
    const auto sameFeatures = [&] {
        if (features.size() != other.features.size())
            return false;
        for (int i = 0; i < features.size(); ++i)
            if (features[i].tag != other.features[i].tag || features[i].name != other.features[i].name)
                return false;
        return true;
    };
    const auto sameAxes = [&] {
        if (axes.size() != other.axes.size())
            return false;
        for (int i = 0; i < axes.size(); ++i)
            if (axes[i].tag != other.axes[i].tag || axes[i].minimum != other.axes[i].minimum
                || axes[i].maximum != other.axes[i].maximum || axes[i].defaultValue != other.axes[i].defaultValue)
                return false;
        return true;
    };
    return instances == other.instances && systems == other.systems && sameFeatures() && sameAxes();
}

TShapingOffer OfferOf(const QList<std::shared_ptr<const TTextFace>> &faces)
{
    TShapingOffer offer;
    for (const auto &face : faces) {
        if (!face || !face->Valid())
            continue;
        for (const TFontFeature &f : face->Features()) {
            // The first face with a tag supplies the entry; later faces with that tag change
            // nothing.
            auto it = std::find_if(offer.features.begin(), offer.features.end(),
                                   [&](const TFontFeature &o) { return o.tag == f.tag; });
            if (it == offer.features.end())
                offer.features.append(f);
        }
        for (const TNamedInstance &instance : face->NamedInstances())
            if (!offer.instances.contains(instance.name))
                offer.instances.append(instance.name);
        for (const TFontAxis &axis : face->Axes()) {
            auto it = std::find_if(offer.axes.begin(), offer.axes.end(),
                                   [&](const TOfferedAxis &o) { return o.tag == axis.tag; });
            if (it == offer.axes.end()) {
                offer.axes.append({axis.tag, axis.name, axis.minimum, axis.defaultValue, axis.maximum});
            } else {
                // Only the range widens, while name and default stay those of the first face: 100
                // to 700 joined with 300 to 900 gives 100 to 900.
                it->minimum = std::min(it->minimum, axis.minimum);
                it->maximum = std::max(it->maximum, axis.maximum);
            }
        }
        for (const TLanguageSystem &system : face->LanguageSystems())
            if (!offer.systems.contains(system))
                offer.systems.append(system);
    }
    // Only features are sorted, so their order doesn't depend on the order of the faces.
    // Instances, axes and systems stay as first met.
    std::sort(offer.features.begin(), offer.features.end(),
              [](const TFontFeature &a, const TFontFeature &b) { return a.tag < b.tag; });
    return offer;
}
