// The library's command line on the real program: folders added, removed and
// listed, queries with their output and exit statuses, and a --find while
// another Zelvar indexes.
#include "support/libraryfonts.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the real program as a child process and checks its exit status, standard output and
// standard error. SetUp copies test fonts into a sandbox folder and writes a fontconfig file that
// names one installed font; environment() points home, cache, data, configuration and font system
// into the same sandbox, so the runs within one test build on each other. run() waits for the
// child and returns an Outcome, whose status stays -1 if the child did not end normally. A folder
// has to be added before its faces can be queried; the statuses expected are 0 for success, 1 for
// a query without a match and 2 for an error.
struct Outcome
{
    int status = -1;
    QByteArray out, err;
};

class LibraryCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests can count on a program to
        // start and on fonts in the folder.
        program = qEnvironmentVariable("ZELVAR_PROGRAM");
        if (program.isEmpty())
            GTEST_SKIP() << "ZELVAR_PROGRAM is not set";
        if (LibraryFontsDir().isEmpty())
            GTEST_SKIP() << "fontTools cannot make the test fonts";
        // The space in the name makes every test here also check that such a path passes whole
        // through arguments, storage and output.
        folder = sandbox.file(QStringLiteral("my fonts"));
        QDir().mkpath(folder);
        for (const char *name : {"hungarian.ttf", "hungarian-near.ttf", "mono.ttf", "variable.ttf", "collection.ttc"})
            QFile::copy(LibraryFont(QString::fromLatin1(name)), folder + QLatin1Char('/') + QString::fromLatin1(name));
        // A font system of the test's own: one installed font, no others.
        const QString installed = sandbox.file(QStringLiteral("installed"));
        QDir().mkpath(installed);
        QFile::copy(LibraryFont(QStringLiteral("layout.ttf")), installed + QStringLiteral("/layout.ttf"));
        // Only this one font folder is listed. With the system's fonts visible, a query could
        // report faces that differ from machine to machine, and the exact comparisons of the
        // output would fail.
        sandbox.write(QStringLiteral("fonts.conf"),
                      QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                          .arg(installed, sandbox.file(QStringLiteral("fc-cache")))
                          .toUtf8());
    }

    QProcessEnvironment environment() const
    {
        // Starting from the test's own environment keeps what the child may need to run, such as
        // the search path for libraries; only the entries below are replaced or removed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), sandbox.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), sandbox.file(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.file(QStringLiteral("config")));
        env.insert(QStringLiteral("FONTCONFIG_FILE"), sandbox.file(QStringLiteral("fonts.conf")));
        // No display: the library's options need none.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return env;
    }

    // Returns without waiting for the child, so a caller can let it run on while doing something
    // else, as the test with the indexing process does; run() waits for it at once.
    void start(QProcess &p, const QStringList &args) const
    {
        p.setProcessEnvironment(environment());
        p.start(program, args);
    }

    Outcome run(const QStringList &args) const
    {
        QProcess p;
        start(p, args);
        Outcome r;
        // After two minutes, or after a crash, the caller gets status -1 with no output, which
        // none of the checks accept. A child still running is killed when the QProcess goes out of
        // scope.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.status = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // The test framework makes a new fixture object for each test, so no test sees the library of
    // another.
    TestSandbox sandbox;
    QString program, folder;
};

TEST_F(LibraryCommands, FoldersAndQueries)
{
    Outcome add = run({QStringLiteral("--library-add"), folder});
    ASSERT_EQ(add.status, 0) << add.err.toStdString();
    // Progress goes to a terminal only.
    EXPECT_FALSE(add.err.contains("Indexing")) << add.err.toStdString();

    Outcome list = run({QStringLiteral("--library-list")});
    EXPECT_EQ(list.status, 0);
    // One path to a line and nothing else, in the encoding of the file system, so the output can
    // be compared byte for byte.
    EXPECT_EQ(list.out, QFile::encodeName(folder) + "\n");

    // A result line holds path, face index, family and style, separated by tabs. Face indexes
    // count from 0, so the bold face with index 1 is the second in collection.ttc. In "lang:hu~
    // -lang:hu" the minus takes away what lang:hu finds, which leaves hungarian-near.ttf.
    const struct
    {
        const char *query;
        int status;
        QByteArray out;
    } cases[] = {
        {"lang:hu", 0, QFile::encodeName(folder) + "/hungarian.ttf\t0\tLibrary Hungarian\tRegular\n"},
        {"lang:hu~ -lang:hu", 0, QFile::encodeName(folder) + "/hungarian-near.ttf\t0\tLibrary Hungarian Near\tRegular\n"},
        {"pair bold", 0, QFile::encodeName(folder) + "/collection.ttc\t1\tLibrary Pair\tBold\n"},
        {"installed script:cyrl", 0, QFile::encodeName(sandbox.file(QStringLiteral("installed"))) + "/layout.ttf\t0\tLibrary Layout\tRegular\n"},
        {"no face has this name", 1, ""},
    };
    for (const auto &c : cases) {
        const Outcome r = run({QStringLiteral("--find"), QString::fromUtf8(c.query)});
        EXPECT_EQ(r.status, c.status) << c.query << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.query;
    }

    Outcome removed = run({QStringLiteral("--library-remove"), folder});
    EXPECT_EQ(removed.status, 0) << removed.err.toStdString();
    // This query covers hungarian-near.ttf, which was found above, so status 1 shows that the
    // faces left the library together with the folder.
    EXPECT_EQ(run({QStringLiteral("--find"), QStringLiteral("lang:hu~")}).status, 1);
    EXPECT_EQ(run({QStringLiteral("--library-list")}).out, QByteArray());
}

TEST_F(LibraryCommands, JsonHoldsTheFacts)
{
    ASSERT_EQ(run({QStringLiteral("--library-add"), folder}).status, 0);
    const Outcome r = run({QStringLiteral("--find"), QStringLiteral("variable"), QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), 1);
    const QJsonObject face = doc.array().first().toObject();
    EXPECT_EQ(face.value(QStringLiteral("path")).toString(), folder + QStringLiteral("/variable.ttf"));
    EXPECT_EQ(face.value(QStringLiteral("faceIndex")).toInt(), 0);
    EXPECT_EQ(face.value(QStringLiteral("family")).toString(), QStringLiteral("Library Variable"));
    EXPECT_EQ(face.value(QStringLiteral("hash")).toString().size(), 32);
    EXPECT_TRUE(face.value(QStringLiteral("variable")).toBool());
    const QJsonArray axes = face.value(QStringLiteral("axes")).toArray();
    ASSERT_EQ(axes.size(), 2);
    EXPECT_EQ(axes.at(0).toObject().value(QStringLiteral("tag")).toString(), QStringLiteral("wght"));
    EXPECT_EQ(axes.at(0).toObject().value(QStringLiteral("maximum")).toDouble(), 900);
    EXPECT_EQ(face.value(QStringLiteral("instances")).toArray().size(), 3);
    // Only the presence of these keys is checked; a key with a null or empty value passes.
    for (const char *key : {"names", "characters", "languages", "nearLanguages", "features", "scripts", "weight",
                            "width", "slant", "outlines", "monospaced", "colour", "embedding", "glyphs", "size",
                            "inode", "modified", "installed", "missing", "version"})
        EXPECT_TRUE(face.contains(QString::fromLatin1(key))) << key;

    // A query without a match keeps its status 1 in JSON form too, and the list of faces is empty.
    const Outcome none = run({QStringLiteral("--find"), QStringLiteral("kind:cff2"), QStringLiteral("--json")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(QJsonDocument::fromJson(none.out).array().size(), 0) << none.out.toStdString();
}

TEST_F(LibraryCommands, ErrorsSayWhereAndWhy)
{
    const Outcome bad = run({QStringLiteral("--find"), QStringLiteral("mono foo:bar")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.isEmpty());
    // Characters count from 1: "mono" takes 1 to 4, the blank is 5, so "foo" starts at 6.
    EXPECT_TRUE(bad.err.contains("at character 6")) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("foo")) << bad.err.toStdString();
    // The caret stands below the "f": of the seven blanks before it, five answer to "mono " and
    // two to the margin.
    EXPECT_TRUE(bad.err.contains("\n       ^")) << bad.err.toStdString();

    const Outcome noFolder = run({QStringLiteral("--library-add"), sandbox.file(QStringLiteral("no such folder"))});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_TRUE(noFolder.err.contains("no folder")) << noFolder.err.toStdString();

    // The folder exists on disk but was not added in this test's sandbox, so the refusal is about
    // the library and not about a missing folder.
    const Outcome notAFolder = run({QStringLiteral("--library-remove"), folder});
    EXPECT_EQ(notAFolder.status, 2);
    EXPECT_TRUE(notAFolder.err.contains("not a library folder")) << notAFolder.err.toStdString();
}

TEST_F(LibraryCommands, FindWhileAnotherZelvarIndexes)
{
    // Enough files that the indexing is under way when the query runs.
    for (int i = 0; i < 400; ++i)
        QFile::copy(LibraryFont(QStringLiteral("hungarian.ttf")), folder + QStringLiteral("/copy%1.ttf").arg(i));
    QProcess indexing;
    start(indexing, {QStringLiteral("--library-add"), folder});
    ASSERT_TRUE(indexing.waitForStarted());
    QList<Outcome> finds;
    for (int i = 0; i < 3; ++i)
        finds.append(run({QStringLiteral("--find"), QStringLiteral("lang:hu")}));
    ASSERT_TRUE(indexing.waitForFinished(120000));
    EXPECT_EQ(indexing.exitCode(), 0) << indexing.readAllStandardError().toStdString();
    for (const Outcome &r : finds) {
        // How far the indexing has come is a matter of timing, so a match and no match are both
        // right here. Status 2 would mean that the query failed because of the other process.
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("locked")) << r.err.toStdString();
    }
    const Outcome all = run({QStringLiteral("--find"), QStringLiteral("lang:hu")});
    EXPECT_EQ(all.status, 0);
    // The 400 copies and hungarian.ttf itself make 401 lines. The count is fixed only now, after
    // the indexing process has ended.
    EXPECT_EQ(all.out.count('\n'), 401);
}

} // namespace
