// The settings a text is shaped with, applied to a shaped text and told in
// one line of the user's words.
#include "textengine/textsettings.h"

#include "platform/system/translation.h"
#include "textengine/shapedtext.h"

#include <QLocale>
#include <QStringList>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

// Hands on four of the five fields. settings.text is not read here, so a caller that changes the
// text has to pass it to the shaped text itself.
void ApplySettings(const TTextSettings &settings, TShapedText &shaped)
{
    shaped.SetPixelSize(settings.pixelSize);
    shaped.SetFeatures(settings.features);
    shaped.SetVariations(settings.variations);
    shaped.SetLanguageSystem(settings.system);
}

namespace {

// The coordinate of an axis under the settings (clamped as the shaper does).
float AxisValue(const TTextSettings &settings, const TFontAxis &axis)
{
    const auto it = settings.variations.constFind(axis.tag);
    const float v = it == settings.variations.cend() ? axis.defaultValue : *it;
    // std::clamp needs its lower bound not above the upper one, so the two limits are ordered
    // first in case a font gives them reversed. With limits 100 and 900 and default 400, a stored
    // 1000 gives 900 and an axis without an entry gives 400.
    return std::clamp(v, std::min(axis.minimum, axis.maximum), std::max(axis.minimum, axis.maximum));
}

bool SameCoordinate(float a, float b)
{
    // The tolerance grows with the first value and never falls below 0.005: at 400 it is 2, so
    // 401.5 still matches, while at 0 only values up to 0.005 away do.
    return std::fabs(a - b) <= 0.005f * std::max(1.0f, std::fabs(a));
}

QString NumberText(float v)
{
    // At most six significant digits without trailing zeros, in the C locale: 400 gives "400" and
    // 62.5 gives "62.5" whatever the user's decimal sign.
    return QString::number(double(v), 'g', 6);
}

QString ScriptName(const QString &tag)
{
    // The name is found in steps: OpenType tag, HarfBuzz script, ISO 15924 code, Qt script. "latn"
    // becomes "Latn" and then Latin; a step that finds nothing leads to the tag itself.
    const hb_script_t script = hb_ot_tag_to_script(TagOf(tag));
    if (script != HB_SCRIPT_UNKNOWN && script != HB_SCRIPT_INVALID) {
        // hb_tag_to_string writes four characters and no terminator; the zeroed fifth one ends the
        // string.
        char code[5] = {};
        hb_tag_to_string(hb_script_to_iso15924_tag(script), code);
        const QLocale::Script s = QLocale::codeToScript(QString::fromLatin1(code));
        if (s != QLocale::AnyScript)
            return QLocale::scriptToString(s);
    }
    return tag;
}

QString LanguageName(const QString &tag)
{
    if (tag.isEmpty() || tag == QLatin1String("dflt"))
        return Tr(QStringLiteral("default"));
    const hb_language_t language = hb_ot_tag_to_language(TagOf(tag));
    if (language) {
        // "tr", "de-x-hbot..." for tags without a language code.
        const QString code = QString::fromLatin1(hb_language_to_string(language));
        if (!code.startsWith(QLatin1String("x-"))) {
            // Qt looks up the bare language code, so everything from the first hyphen on is cut:
            // "de-x-hbot..." is looked up as "de".
            const QLocale::Language l = QLocale::codeToLanguage(code.section(QLatin1Char('-'), 0, 0));
            if (l != QLocale::AnyLanguage && l != QLocale::C)
                return QLocale::languageToString(l);
        }
    }
    // OpenType pads short language tags with spaces to four characters; the padding is not shown.
    return tag.trimmed();
}

} // namespace

int MatchingInstance(const TTextSettings &settings, const TTextFace &face)
{
    const QList<TFontAxis> axes = face.Axes();
    if (axes.isEmpty())
        return -1;
    const QList<TNamedInstance> instances = face.NamedInstances();
    for (int i = 0; i < instances.size(); ++i) {
        const QList<float> &coords = instances[i].coordinates;
        // Coordinates are paired with axes by position. An instance with fewer coordinates than
        // axes cannot match, and this test also keeps coords[a] within the list. When several
        // instances match, the first one wins.
        bool same = coords.size() >= axes.size();
        for (int a = 0; same && a < axes.size(); ++a)
            same = SameCoordinate(AxisValue(settings, axes[a]), coords[a]);
        if (same)
            return i;
    }
    return -1;
}

QString LanguageSystemName(const TLanguageSystem &system)
{
    if (system.script.isEmpty())
        return Tr(QStringLiteral("automatic"));
    return QStringLiteral("%1 / %2").arg(ScriptName(system.script), LanguageName(system.language));
}

QString DescribeSettings(const TTextSettings &settings, const TTextFace &face, bool withInstance)
{
    QStringList parts;

    QStringList features;
    // QMap iterates in key order, so the features appear sorted by tag and not in the order the
    // user set them.
    for (auto it = settings.features.cbegin(); it != settings.features.cend(); ++it)
        features << (it.value() ? Tr(QStringLiteral("%1 on")) : Tr(QStringLiteral("%1 off"))).arg(it.key());
    parts << (features.isEmpty() ? Tr(QStringLiteral("Features: the font's defaults"))
                                 : Tr(QStringLiteral("Features: %1")).arg(features.join(QStringLiteral(", "))));

    const QList<TFontAxis> axes = withInstance ? face.Axes() : QList<TFontAxis>();
    if (!axes.isEmpty()) {
        const int instance = MatchingInstance(settings, face);
        // An instance that matches but has no name leaves this empty, and the axis values are then
        // described as if none had matched.
        const QString name = instance >= 0 ? face.NamedInstances().value(instance).name : QString();
        if (!name.isEmpty()) {
            parts << Tr(QStringLiteral("Instance: %1")).arg(name);
        } else {
            bool atDefault = true;
            QStringList values;
            for (const TFontAxis &a : axes) {
                const float v = AxisValue(settings, a);
                atDefault = atDefault && SameCoordinate(v, a.defaultValue);
                values << QStringLiteral("%1 %2").arg(a.tag, NumberText(v));
            }
            parts << (atDefault ? Tr(QStringLiteral("Instance: default"))
                                : Tr(QStringLiteral("Axes: %1")).arg(values.join(QStringLiteral(", "))));
        }
    }

    parts << Tr(QStringLiteral("Language: %1")).arg(LanguageSystemName(settings.system));
    return parts.join(QStringLiteral(" · "));
}
