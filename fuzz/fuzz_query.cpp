// The library's search language on arbitrary text: the parser never crashes,
// the terms it reads start inside the text in order (a negated one at its
// "-"), a failure points within the text or at its end, and every term can
// be matched against a face record (one whose names are the text itself).
#include "fuzzsupport.h"

#include "library/facerecord.h"
#include "library/query.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TQuery query;
    TQueryError error;
    if (!ParseQuery(text, &query, &error)) {
        FUZZ_CHECK(error.position >= 0 && error.position <= text.size());
        FUZZ_CHECK(!error.message.isEmpty());
        return 0;
    }

    TFaceRecord record;
    record.foldedNames = FoldForMatching(text);
    record.outline = QStringLiteral("cff");
    record.variable = size % 2;
    record.languages = {QStringLiteral("en"), QStringLiteral("hu")};
    record.nearLanguages = {QStringLiteral("vi")};
    record.scripts = {QStringLiteral("DFLT"), QStringLiteral("lao "), QStringLiteral("latn")};
    record.features = {QStringLiteral("kern"), QStringLiteral("smcp")};
    record.axes = {QStringLiteral("wght")};

    int previous = -1;
    for (const TQueryTerm &term : query.terms) {
        FUZZ_CHECK(term.position > previous && term.position < text.size());
        FUZZ_CHECK(!text[term.position].isSpace());
        FUZZ_CHECK(term.negated == (text[term.position] == u'-'));
        previous = term.position;
        if (term.kind != TQueryTerm::Kind::Word)
            FUZZ_CHECK(!term.value.contains(u'\n'));
        const bool matches = RecordMatches(term, record);
        if (term.kind == TQueryTerm::Kind::Has)
            FUZZ_CHECK(matches);
    }
    query.Languages();
    return 0;
}
