// The check before installing, on the installed faces as fontconfig lists
// them (stood in for here) and the files of the user's font folder.
#include "installs/installcheck.h"

#include "platform/fonts/fontresources.h"
#include "support/fonttestdata.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Runs CheckBeforeInstall on two generated versions of one font and checks the finding, the
// installed versions it names and the wording of its message. The faces that count as installed
// come from a replaceable source: listFaces sets a lambda with its own copy of a list, and
// TearDown puts an empty source back so that no list reaches a later test. Each expected result
// rests on three things agreeing: the faces listed, the files in the sandbox and the entries of
// the install log. A second test covers the choice of a free name beside a taken one.
class InstallCheck : public ::testing::Test
{
protected:
    void TearDown() override { SetFontFaceSource({}); }
    void listFaces(const QList<TInstalledFace> &faces)
    {
        SetFontFaceSource([faces] { return faces; });
    }
    TestSandbox sandbox;
};

TEST_F(InstallCheck, FindsTheSameBytesOtherVersionsAndSystemFaces)
{
    // The versions differ in what the message must later report: the version number, the character
    // U+0051 and the ascender of 1990, which only v2 is given.
    const QString v1 = MakeFontVersion(sandbox, "src/v1.ttf", "Zelvar Versions", "Version 1.0", 1.0, {U'Q'});
    const QString v2 = MakeFontVersion(sandbox, "src/v2.ttf", "Zelvar Versions", "Version 2.0", 2.0, {}, {}, 1990);
    if (v1.isEmpty() || v2.isEmpty())
        GTEST_SKIP() << "fontTools or DejaVu Sans is missing";
    const QString fonts = sandbox.file("data/fonts");
    const QString system = sandbox.file("system");
    // Both folders get the bytes of v1, so only the path and the log entry tell the user's copy
    // from the system's.
    const QString inUser = sandbox.write("data/fonts/installed.ttf", ReadTestFile(v1));
    const QString inSystem = sandbox.write("system/installed.ttf", ReadTestFile(v1));
    const QString target = fonts + "/v2.ttf";
    TInstallLog log(sandbox.file("log"));
    TInstallLogEntry logged;
    logged.target = inUser;
    logged.sha256 = FileSha256(inUser);
    logged.time = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(log.Append(logged));

    const TInstalledFace user{{"Zelvar Versions"}, {"Regular"}, inUser};
    const TInstalledFace sys{{"Zelvar Versions"}, {"Book"}, inSystem}; // Book is Regular too
    const TInstalledFace otherStyle{{"Zelvar Versions"}, {"Bold"}, inSystem};
    const TInstalledFace otherFamily{{"Zelvar Else"}, {"Regular"}, inSystem};
    const struct
    {
        const char *name;
        QList<TInstalledFace> faces;
        QString source;
        TInstallFinding finding;
        bool byZelvar;
    } rows[] = {
        {"nothing", {}, v2, TInstallFinding::Nothing, false},
        {"other style and family", {otherStyle, otherFamily}, v2, TInstallFinding::Nothing, false},
        {"same bytes in the user's folder", {user}, v1, TInstallFinding::SameBytes, true},
        {"same bytes in a system folder", {sys}, v1, TInstallFinding::SameBytes, false},
        {"other version by Zelvar", {sys, user}, v2, TInstallFinding::OtherVersion, true},
        {"system face only", {sys}, v2, TInstallFinding::SystemFace, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        listFaces(r.faces);
        // The family is passed in small letters while the faces say "Zelvar Versions", so the rows
        // also need a match that ignores case. No file exists at target yet, so no finding here
        // comes from a taken name.
        const TInstallCheck c = CheckBeforeInstall(r.source, 0, "zelvar versions", "Regular", target, fonts, log);
        EXPECT_EQ(c.finding, r.finding);
        if (r.finding == TInstallFinding::Nothing) {
            EXPECT_TRUE(c.versions.isEmpty());
            continue;
        }
        // In the row that lists sys before user, the first version must still be the logged one,
        // so the order of the faces does not decide which comes first.
        EXPECT_EQ(c.versions.first().byZelvar, r.byZelvar);
        const QString text = c.Message("Zelvar Versions", "Regular");
        if (r.finding == TInstallFinding::SameBytes) {
            EXPECT_TRUE(text.contains("the very same bytes")) << text.toStdString();
            continue;
        }
        // First stands for the font about to be installed: 2.0 against the installed 1.0.
        EXPECT_EQ(c.comparison.newer, TNewer::First);
        EXPECT_TRUE(text.contains("This font is the newer one.")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ascender (hhea): 1990 / ")) << text.toStdString();
        EXPECT_TRUE(text.contains("U+0051 (1)")) << text.toStdString();
        EXPECT_EQ(text.contains("system folder"), r.finding == TInstallFinding::SystemFace);
        // Only the row with two faces has one left over after the first version, and that is the
        // system copy.
        EXPECT_EQ(text.contains("Also installed:\n" + inSystem), r.faces.size() > 1) << text.toStdString();
    }

    // A file of the target's name: another version of the face counts as
    // one (not listed by fontconfig yet); anything else blocks as always.
    listFaces({});
    sandbox.write("data/fonts/v2.ttf", ReadTestFile(v1));
    TInstallCheck c = CheckBeforeInstall(v2, 0, "Zelvar Versions", "Regular", target, fonts, log);
    EXPECT_EQ(c.finding, TInstallFinding::OtherVersion);
    // The bytes equal those of the logged file, but the log names installed.ttf and not v2.ttf, so
    // a matching hash alone does not make it Zelvar's.
    EXPECT_FALSE(c.versions.first().byZelvar);
    sandbox.write("data/fonts/v2.ttf", "not a font");
    c = CheckBeforeInstall(v2, 0, "Zelvar Versions", "Regular", target, fonts, log);
    EXPECT_EQ(c.finding, TInstallFinding::SameName);
    sandbox.write("data/fonts/v2.ttf", ReadTestFile(v2));
    c = CheckBeforeInstall(v2, 0, "Zelvar Versions", "Regular", target, fonts, log);
    EXPECT_EQ(c.finding, TInstallFinding::SameBytes);
}

TEST_F(InstallCheck, NameBesideIsFree)
{
    const QString a = sandbox.write("f/a.ttf", "x");
    EXPECT_EQ(NameBeside(a), sandbox.file("f/a-2.ttf"));
    sandbox.write("f/a-2.ttf", "x");
    EXPECT_EQ(NameBeside(a), sandbox.file("f/a-3.ttf"));
    // Without an extension the number goes at the very end of the name.
    EXPECT_EQ(NameBeside(sandbox.file("f/noext")), sandbox.file("f/noext-2"));
}

} // namespace
