// The one writer of files that replace others: the target changes only when
// the new file is complete, and nothing of a failed write stays behind.
#include "platform/system/replacefile.h"

#include "platform/system/filenames.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ReplacingFile, TakesTheTargetsPlaceOnlyWhenCommitted)
{
    const struct
    {
        const char *name;
        bool existing;             // the target is there before
        TReplacingFile::Place place;
        bool commit;
        bool replaced;             // the target holds the new content after
    } rows[] = {
        {"new file", false, TReplacingFile::Place::Replace, true, true},
        {"replaces", true, TReplacingFile::Place::Replace, true, true},
        {"never over an existing file", true, TReplacingFile::Place::NoReplace, true, false},
        {"new file, no replace", false, TReplacingFile::Place::NoReplace, true, true},
        {"not committed", true, TReplacingFile::Place::Replace, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TestSandbox sandbox;
        // A name of the temporary file's pattern must not confuse it.
        const QString target = sandbox.file(QStringLiteral("tXXXXXXt.ini"));
        if (row.existing)
            sandbox.write(QStringLiteral("tXXXXXXt.ini"), "old");
        bool committed = false;
        {
            TReplacingFile file(EncodeFileName(target), ".tXXXXXXt.ini-", ".tmp");
            ASSERT_TRUE(file.Create(0644));
            ASSERT_EQ(::write(file.Fd(), "new", 3), 3);
            if (row.commit)
                committed = file.Commit(true, row.place);
        }
        EXPECT_EQ(committed, row.commit && row.replaced);
        EXPECT_EQ(ReadTestFile(target), row.replaced ? QByteArray("new") : row.existing ? QByteArray("old") : QByteArray());
        // Only the target is left in the folder.
        EXPECT_EQ(EntriesOf(sandbox.path()).filter(QStringLiteral(".ini")).size(), row.existing || row.replaced ? 1 : 0)
            << EntriesOf(sandbox.path()).join(' ').toStdString();
    }
}

TEST(ReplacingFile, AFolderThatTakesNoFileFailsAtCreate)
{
    TestSandbox sandbox;
    TReplacingFile file(EncodeFileName(sandbox.file(QStringLiteral("missing/dir/file"))), ".file-");
    EXPECT_FALSE(file.Create(0644));
    EXPECT_FALSE(file.Commit(true));
}

} // namespace
