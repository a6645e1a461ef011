// The text engine on arbitrary font bytes: the face's lists, shaping with
// features, a language system and variation coordinates chosen by the input,
// and drawing both ways (Qt's glyph runs at the default instance, outlines
// at another). Nothing may crash or hang, and what comes out is consistent.
// Seeds (fuzz/seeds/fuzz_shaping/): a choice byte, then the loader target's
// seeds and corpus, and fonts made by tests/support/make_engine_fonts.py
// (features, a variable font, damaged GSUB and fvar).
#include "fuzzsupport.h"

#include "textengine/shapedtext.h"
#include "textengine/textface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte picks the choices; the rest is the font.
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + (size > 0 ? 1 : 0), qsizetype(size > 0 ? size - 1 : 0));
    const auto face = TTextFace::FromData(bytes, (choice & 0x80) ? 1 : 0);
    FUZZ_CHECK(face->Valid() == face->Problem().isEmpty() || face->Valid());
    FUZZ_CHECK(face->GlyphCount() >= 0 && face->UnitsPerEm() > 0);

    const QList<char32_t> chars = face->Characters();
    FUZZ_CHECK(std::adjacent_find(chars.cbegin(), chars.cend(), [](char32_t a, char32_t b) { return a >= b; })
               == chars.cend());
    const int unmapped = face->UnmappedGlyphCount();
    FUZZ_CHECK(unmapped >= 0 && unmapped <= std::max(0, face->GlyphCount() - 1));
    const QList<TLanguageSystem> systems = face->LanguageSystems();
    const QList<TFontAxis> axes = face->Axes();
    for (const TNamedInstance &n : face->NamedInstances())
        FUZZ_CHECK(n.coordinates.size() <= axes.size());
    const QList<TFontFeature> features = face->Features(systems.isEmpty() ? TLanguageSystem{} : systems.first());
    face->Features();
    if (!features.isEmpty())
        face->CharactersChangedBy(features[choice % features.size()].tag, 16);
    face->Name(1);
    face->GlyphBox(choice);

    TShapedText text(face);
    QString sample = QStringLiteral("fi ffl Ta \u0627\u0644\u0639 \u0915\u094d\u0937 ");
    for (qsizetype i = 0; i < chars.size() && i < 24; ++i)
        sample += QString::fromUcs4(&chars[i], 1);
    text.SetText(sample);
    text.SetPixelSize(8 + choice % 40);
    for (qsizetype i = 0; i < features.size(); ++i)
        text.SetFeature(features[i].tag, (choice >> (i % 7)) & 1);
    if (!systems.isEmpty() && (choice & 0x40))
        text.SetLanguageSystem(systems[choice % systems.size()]);
    for (const TShapedGlyph &g : text.Glyphs()) {
        FUZZ_CHECK(g.cluster >= 0 && g.cluster < sample.size());
        FUZZ_CHECK(!face->Valid() || g.glyph < quint32(face->GlyphCount()) || g.glyph == 0);
    }
    QImage image(160, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        text.Draw(p, QPointF(2, 36));
        // At another instance the outlines are drawn.
        for (const TFontAxis &a : axes)
            text.SetVariation(a.tag, (choice & 1) ? a.maximum : a.minimum);
        text.Draw(p, QPointF(2, 36));
        FUZZ_CHECK(text.Width() == text.Width());
    }
    return 0;
}
