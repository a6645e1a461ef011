#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Sets an environment variable (or unsets it, for a null value) while it lives.
class EnvVar
{
public:
    EnvVar(const char *name, const char *value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

// Without a usable HOME the user's directories come from the user database,
// never from the root of the file system.
TEST(Paths, HomeFromTheUserDatabaseWithoutHome)
{
    const passwd *pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/')
        GTEST_SKIP() << "this user has no home directory in the user database";
    const QString home = QDir::cleanPath(QFile::decodeName(pw->pw_dir));
    const struct
    {
        const char *name;
        const char *home;
    } cases[] = {
        {"HOME unset", nullptr},
        {"HOME empty", ""},
        {"HOME relative", "relative/home"},
    };
    EnvVar data("XDG_DATA_HOME", nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EnvVar homeVar("HOME", c.home);
        EXPECT_EQ(GetWindowsDir(), QDir::cleanPath(home + QStringLiteral("/.local/share")));
    }
    // A HOME that is set is still used.
    EnvVar homeVar("HOME", "/somewhere/else");
    EXPECT_EQ(GetWindowsDir(), QStringLiteral("/somewhere/else/.local/share"));
}

} // namespace
