// Faults the main window must survive: broken font and resource files, a full
// or read-only file system, damaged settings, a browsed directory that
// vanishes, a printer that cannot start and a thousand fonts in turn. Each
// shows a clear message, loses nothing the user made, and the program goes on.
#include "app/mainwindow.h"

#include "dialogs/messagedialogs.h"
#include "fontres/fontloader.h"
#include "platform/system/application.h"
#include "platform/widgets/filectrls.h"
#include "platform/fonts/fontresources.h"
#include "platform/printing/printer.h"
#include "platform/system/paths.h"
#include "platform/system/shell.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/spinedit.h"
#include "platform/system/strings.h"
#include "report/report.h"
#include "report/previewwindow.h"
#include "platform/system/filenames.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"
#include "util/fileutils.h"
#include "util/inifile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <malloc.h>
#include <memory>
#include <random>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// While it lives, file permissions bind the calling thread also when it runs
// as root: the capabilities that override them leave the effective set (they
// stay permitted and come back at the end). Not Able() when that fails.
class PermissionsBind
{
public:
    PermissionsBind()
    {
        if (::geteuid() != 0) {
            able_ = true;
            return;
        }
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct data[2] = {saved_[0], saved_[1]};
        for (unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = able_ = ::syscall(SYS_capset, &header_, data) == 0;
    }
    ~PermissionsBind()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBind(const PermissionsBind &) = delete;
    PermissionsBind &operator=(const PermissionsBind &) = delete;
    bool Able() const { return able_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool able_ = false;
    bool dropped_ = false;
};

// While it lives, no file of the process grows beyond `bytes`: a write past
// it fails as on a full file system (SIGXFSZ ignored, so it is only an error).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{bytes, old_.rlim_max};
        able_ = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool Able() const { return able_; }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
    bool able_ = false;
};

// A print server that takes connections and never answers, as a hung cupsd
// does: a Unix socket whose connections are accepted, read and kept open.
// While it lives, CUPS_SERVER points the program's print support to it. It
// tells whether a client gave up a connection (closed it unanswered). As a
// guard against a program that waits for ever, it closes everything after
// release_after; a test that sees that has waited that long.
class SilentPrintServer
{
public:
    SilentPrintServer(const QString &socketPath, std::chrono::seconds releaseAfter)
        : releaseAfter_(releaseAfter)
    {
        oldServer_ = qgetenv("CUPS_SERVER");
        hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
        const QByteArray path = QFile::encodeName(socketPath);
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (listen_ < 0 || size_t(path.size()) >= sizeof(addr.sun_path))
            return;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (::bind(listen_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || ::listen(listen_, 64) != 0)
            return;
        qputenv("CUPS_SERVER", path);
        able_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    ~SilentPrintServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int fd : clients_)
            ::close(fd);
        if (listen_ >= 0)
            ::close(listen_);
        if (hadServer_)
            qputenv("CUPS_SERVER", oldServer_);
        else
            qunsetenv("CUPS_SERVER");
    }
    SilentPrintServer(const SilentPrintServer &) = delete;
    SilentPrintServer &operator=(const SilentPrintServer &) = delete;

    bool Able() const { return able_; }
    int Connections() const { return connections_; }
    // A client closed a connection that got no answer: it stopped waiting.
    bool ClientGaveUp() const { return gaveUp_; }
    bool Released() const { return released_; }

private:
    void Run()
    {
        const auto start = std::chrono::steady_clock::now();
        char buffer[4096];
        while (!stop_) {
            if (!released_ && std::chrono::steady_clock::now() - start > releaseAfter_) {
                released_ = true;
                for (int fd : clients_)
                    ::close(fd);
                clients_.clear();
            }
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (int fd : clients_)
                fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    clients_.push_back(c);
                    ++connections_;
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT); // the request: ignored
                if (n == 0 || (n < 0 && errno != EAGAIN)) {
                    gaveUp_ = true;
                    ::close(fds[i].fd);
                    clients_.erase(std::find(clients_.begin(), clients_.end(), fds[i].fd));
                }
            }
        }
    }

    std::chrono::seconds releaseAfter_;
    QByteArray oldServer_;
    bool hadServer_ = false;
    int listen_ = -1;
    bool able_ = false;
    std::vector<int> clients_; // of the server's thread
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> gaveUp_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray out(size, '\0');
    for (char &c : out)
        c = char(gen() & 0xFF);
    return out;
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What the user made and sees besides the selected font: it must outlive a fault.
struct UserState
{
    QString sample;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int pointSize = 0;
    QString directory;
    QStringList files;

    bool operator==(const UserState &) const = default;
};

UserState stateOf(const TFormZelvar &w)
{
    UserState s;
    s.sample = w.Memo1->toPlainText();
    const QFont f = w.Memo1->font();
    s.bold = f.bold();
    s.italic = f.italic();
    s.underline = f.underline();
    s.pointSize = f.pointSize();
    s.directory = w.DirectoryListBox1->Directory();
    for (int i = 0; i < w.FileListBox1->count(); ++i)
        s.files << w.FileListBox1->item(i)->text();
    return s;
}

std::ostream &operator<<(std::ostream &os, const UserState &s)
{
    return os << "sample=" << s.sample.toStdString() << " bold=" << s.bold << " italic=" << s.italic
              << " underline=" << s.underline << " size=" << s.pointSize << " dir=" << s.directory.toStdString()
              << " files=" << s.files.join(',').toStdString();
}

// Resident memory of this process, bytes.
long residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// A double click as the mouse makes it: press, release, double-click, release.
void doubleClick(QWidget *widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

const QString TestFamily = QStringLiteral("Zelvar Test");

class Faults : public MainWindowFixture
{
protected:
    // A font file of a family that is surely not installed, in the browsed directory.
    QString testFont(const QString &name) { return uninstalledFont(name); }

    // The user's own touches: a typed line, bold, 20 points.
    void makeUserState(TFormZelvar &w)
    {
        w.Memo1->setFocus();
        w.Memo1->moveCursor(QTextCursor::End);
        QTest::keyClick(w.Memo1, Qt::Key_Return);
        QTest::keyClicks(w.Memo1, QStringLiteral("my own line"));
        w.SpeedButtonBold->click();
        w.SpinEditFontSize->SetValue(20);
    }

    QString iniFile() const { return sandbox.exeDir() + QStringLiteral("Zelvar.ini"); }
    QString tempFot() const { return FontLoader->TempFotPath(); }
};

} // namespace

// ---- broken font files ------------------------------------------------------------

// A failed load unloads the previous font and returns the display to its
// start ("Arial", no family, no printing), as the window does by design. What
// must outlive the fault is the user's work and place: the sample text, its
// style and size, the browsed directory and its list, the settings; and the
// loader must hold no entry, registration or scratch file of either file.
TEST_F(Faults, BrokenFontFileShowsAnErrorAndKeepsTheUsersWork)
{
    const QString good = testFont(QStringLiteral("good.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QByteArray font = ReadTestFile(good);
    QByteArray header = randomBytes(4096, 7);
    header.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4)); // a TrueType version tag, then noise

    struct Case
    {
        const char *name;
        QByteArray bytes;                        // the file as listed
        std::function<bool(const QString &)> after; // changes it after the listing; false: cannot here
    };
    const auto keep = [](const QString &) { return true; };
    const Case cases[] = {
        {"zero length", QByteArray(), keep},
        {"truncated to its header", font.left(12), keep},
        {"truncated to 1 KiB", font.left(1024), keep},
        {"truncated to half", font.left(font.size() / 2), keep},
        {"cut one byte short", font.left(font.size() - 1), keep},
        {"random bytes", randomBytes(65536, 11), keep},
        {"TrueType tag and random bytes", header, keep},
        {"a directory by now",
         font,
         [](const QString &p) { return QFile::remove(p) && QDir().mkdir(p); }},
        {"deleted by now", font, [](const QString &p) { return QFile::remove(p); }},
        {"unreadable", font, [](const QString &p) { return QFile::setPermissions(p, {}); }},
        {"a pipe by now", font,
         [](const QString &p) { return QFile::remove(p) && ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }},
    };
    for (const auto &c : cases)
        sandbox.write(QStringLiteral("fonts-src/%1.ttf").arg(QLatin1String(c.name)), c.bytes);

    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("%1.ttf").arg(QLatin1String(c.name));
        errors.clear();
        clickFile(QStringLiteral("good.ttf"));
        ASSERT_EQ(w.LabelFontName->text(), TestFamily);
        ASSERT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        const UserState before = stateOf(w);
        ASSERT_TRUE(c.after(fontDir + QLatin1Char('/') + name));
        {
            PermissionsBind bind; // an unreadable file stays unreadable for root too
            if (!bind.Able())
                GTEST_SKIP() << "cannot make file permissions bind this process";
            clickFile(name);
        }
        EXPECT_EQ(errors, QStringList{LoadStr(2003)});
        EXPECT_EQ(stateOf(w), before);
        // The display is reset and no stale entry or registration remains.
        EXPECT_TRUE(w.LabelFontName->text().isEmpty());
        EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
        EXPECT_FALSE(w.SpeedButtonDrucken->isEnabled());
        EXPECT_TRUE(FontLoader->TTFFileNames().isEmpty());
        EXPECT_TRUE(FontLoader->FontNames().isEmpty());
        EXPECT_FALSE(QFontDatabase::families().contains(TestFamily));
        EXPECT_FALSE(QFileInfo::exists(tempFot()));
        EXPECT_EQ(ReadTestFile(good), font) << "the good file is untouched";
        w.Memo1->grab(); // the sample paints in its fallback font
    }

    // The program goes on: the good file loads again, and the settings keep the work.
    errors.clear();
    clickFile(QStringLiteral("good.ttf"));
    EXPECT_EQ(w.LabelFontName->text(), TestFamily);
    EXPECT_TRUE(errors.isEmpty());
    const QString sample = w.Memo1->toPlainText();
    closeAndDestroy();
    TIniFile ini(iniFile());
    EXPECT_EQ(ini.ReadString("options", "dir", ""), fontDir);
    EXPECT_EQ(ini.ReadInteger("text", "count", 0), 4);
    EXPECT_EQ(ini.ReadString("text", "3", ""), "my own line");
    EXPECT_TRUE(sample.endsWith("\nmy own line"));
}

// ---- a resource file beside the font -----------------------------------------------

// A resource file beside a font counts only when it describes that very
// font; any other (no marker, a name of another family or none, another
// font's path) is passed over without a word, and the font's own name holds.
TEST_F(Faults, ResourceFileBesideTheFont)
{
    struct Case
    {
        const char *name;
        QByteArray fot;   // "%FONT%" stands for the font's own path
        bool counts;      // the resource file names the font
    };
    const QByteArray late = QByteArray(1020, 'x') + QByteArray("FONTRES:Late Name\0", 18);
    const Case cases[] = {
        {"no marker", QByteArray(2000, 'x'), false},
        {"marker at byte 1020", late, false},
        {"300-byte name", QByteArray("FONTRES:") + QByteArray(300, 'N') + QByteArray(1, '\0'), false},
        {"empty file", QByteArray(), false},
        {"no name", QByteArray("FONTRES:\0%FONT%\0", 17), false},
        {"another family", QByteArray("FONTRES:Other Family\0%FONT%\0", 29), false},
        {"another font's path", QByteArray("FONTRES:Zelvar Test\0/elsewhere/other.ttf\0", 42), false},
        {"this very font", QByteArray("FONTRES:Zelvar Test\0%FONT%\0", 28), true},
    };
    int row = 0;
    QList<QByteArray> written;
    for (const auto &c : cases) {
        const QString base = QStringLiteral("row%1").arg(row++);
        const QString font = testFont(base + QStringLiteral(".ttf"));
        if (font.isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed";
        QByteArray fot = c.fot;
        fot.replace("%FONT%", EncodeFileName(font));
        written << fot;
        sandbox.write(QStringLiteral("fonts-src/") + base + QStringLiteral(".FOT"), fot);
    }

    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QStringLiteral("row%1").arg(row);
        const QString fot = fontDir + QLatin1Char('/') + base + QStringLiteral(".FOT");
        errors.clear();
        const UserState before = stateOf(w);
        clickFile(base + QStringLiteral(".ttf"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
        EXPECT_EQ(w.LabelFontInstalled->text(), QString());
        EXPECT_TRUE(w.SpeedButtonInstall->isEnabled());
        // Registered under its name; the scratch file is made only when the
        // resource file beside does not count.
        EXPECT_EQ(FontLoader->TTFFileNames(), QStringList{fontDir + QLatin1Char('/') + base + ".ttf"});
        EXPECT_EQ(FontLoader->FontFlags(), QStringList{c.counts ? QString() : QStringLiteral("F")});
        EXPECT_EQ(QFileInfo::exists(tempFot()), !c.counts);
        EXPECT_EQ(stateOf(w), before);
        w.Memo1->grab();
        EXPECT_EQ(ReadTestFile(fot), written.at(row)) << "a resource file beside the font is only read";
        ++row;
    }
    closeAndDestroy();
    row = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(ReadTestFile(fontDir + QStringLiteral("/row%1.FOT").arg(row)), written.at(row)) << c.name;
        ++row;
    }
}

// ---- installation --------------------------------------------------------------------

TEST_F(Faults, InstallingOntoAFullFileSystemLeavesNoPartialFile)
{
    const QString good = testFont(QStringLiteral("big.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("big.ttf"));
    ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());
    const QString fonts = w.FontsDir();
    {
        FileSizeLimit full(4096); // the font is far bigger
        if (!full.Able())
            GTEST_SKIP() << "cannot limit the file size";
        w.SpeedButtonInstall->click();
    }
    EXPECT_EQ(errors, QStringList{LoadStr(2017)});
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(entriesOf(fonts).isEmpty()) << entriesOf(fonts).join(',').toStdString();
    EXPECT_TRUE(w.LabelFontInstalled->text().isEmpty());
    EXPECT_FALSE(w.FontInstalled());
    EXPECT_FALSE(FontLoader->InstalledFonts().contains(TestFamily));
    EXPECT_TRUE(w.SpeedButtonInstall->isEnabled());

    // With room again the same click installs it.
    errors.clear();
    w.SpeedButtonInstall->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(ReadTestFile(fonts + "/big.ttf"), ReadTestFile(good));
    EXPECT_TRUE(w.FontInstalled());
}

TEST_F(Faults, InstallingAFileDeletedAfterItWasSelected)
{
    const QString good = testFont(QStringLiteral("gone.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    clickFile(QStringLiteral("gone.ttf"));
    ASSERT_EQ(w.LabelFontName->text(), TestFamily);
    const UserState before = stateOf(w);
    ASSERT_TRUE(QFile::remove(good));
    w.SpeedButtonInstall->click();
    EXPECT_EQ(errors, QStringList{LoadStr(2017)});
    EXPECT_TRUE(entriesOf(w.FontsDir()).isEmpty());
    EXPECT_FALSE(w.FontInstalled());
    EXPECT_EQ(stateOf(w), before);
    w.Memo1->grab(); // the registered font's file is gone; painting must not fail
    // Another selection unregisters the vanished file without a fault.
    FontLoader->RemoveAllFonts();
    EXPECT_TRUE(FontLoader->TTFFileNames().isEmpty());
    closeAndDestroy();
    EXPECT_EQ(errors, QStringList{LoadStr(2017)});
}

// What is installed is the font that was shown: a file replaced, cut or
// rewritten after its selection is refused with the copy error, and the
// font folder stays as it was.
TEST_F(Faults, InstallingAFileChangedAfterItWasSelected)
{
    const QString path = testFont(QStringLiteral("changed.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QByteArray font = ReadTestFile(path);
    const QByteArray otherFamily = WithFamilyName(font, QStringLiteral("Zelvar Other"));
    ASSERT_FALSE(otherFamily.isEmpty());
    const auto writeFile = [](const QString &p, const QByteArray &bytes) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    // Another file takes the name, as a save by another program does.
    const auto replaceBy = [&](const QByteArray &bytes) {
        return [&, bytes](const QString &p) {
            return writeFile(p + QStringLiteral(".new"), bytes)
                   && ::rename(QFile::encodeName(p + QStringLiteral(".new")).constData(),
                               QFile::encodeName(p).constData()) == 0;
        };
    };
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> change;
    };
    const Case cases[] = {
        {"replaced by garbage", replaceBy(randomBytes(int(font.size()), 3))},
        {"replaced by a truncated copy", replaceBy(font.left(font.size() / 2))},
        {"replaced by another family", replaceBy(otherFamily)},
        {"cut in place", [&](const QString &p) { return QFile::resize(p, font.size() / 2); }},
        {"rewritten in place by another family", [&](const QString &p) { return writeFile(p, otherFamily); }},
    };
    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    const QString fonts = w.FontsDir();
    const auto select = [&] {
        w.FileListBox1->SetItemIndex(-1);
        w.FileListBox1Click();
        clickFile(QStringLiteral("changed.ttf"));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path, font));
        select();
        ASSERT_EQ(w.LabelFontName->text(), TestFamily);
        ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());
        const UserState before = stateOf(w);
        errors.clear();
        infos.clear();
        ASSERT_TRUE(c.change(path));
        w.SpeedButtonInstall->click();
        EXPECT_EQ(errors, QStringList{LoadStr(2017)});
        EXPECT_TRUE(infos.isEmpty()) << infos.join('|').toStdString();
        EXPECT_TRUE(entriesOf(fonts).isEmpty()) << entriesOf(fonts).join(',').toStdString();
        EXPECT_FALSE(w.FontInstalled());
        EXPECT_FALSE(FontLoader->InstalledFonts().contains(TestFamily));
        EXPECT_TRUE(w.LabelFontInstalled->text().isEmpty());
        EXPECT_EQ(stateOf(w), before);
    }

    // The file as it was shown installs.
    ASSERT_TRUE(writeFile(path, font));
    select();
    errors.clear();
    w.SpeedButtonInstall->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(ReadTestFile(fonts + QStringLiteral("/changed.ttf")), font);
    EXPECT_TRUE(w.FontInstalled());
}

// File names as long as the file system takes them install like any other.
TEST_F(Faults, FontFileNamesUpToTheLongestInstall)
{
    const int lengths[] = {248, 252, 255}; // bytes, extension included
    for (const int length : lengths) {
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".ttf");
        if (CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/") + name,
                         QStringLiteral("Zelvar Long %1").arg(length))
                .isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    auto &w = open();
    browse(fontDir);
    const QString fonts = w.FontsDir();
    QStringList installed;
    for (const int length : lengths) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".ttf");
        const QString family = QStringLiteral("Zelvar Long %1").arg(length);
        errors.clear();
        infos.clear();
        clickFile(name);
        ASSERT_EQ(w.LabelFontName->text(), family);
        ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());
        w.SpeedButtonInstall->click();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_EQ(infos, QStringList{FmtLoadStr(2018, {family})});
        EXPECT_EQ(ReadTestFile(fonts + QLatin1Char('/') + name), ReadTestFile(fontDir + QLatin1Char('/') + name));
        installed << name;
        QStringList inFolder = entriesOf(fonts);
        inFolder.sort();
        installed.sort();
        EXPECT_EQ(inFolder, installed);
    }
}

// Installations killed at random moments leave at most hidden partial copies;
// the next start removes those, and only those. A font never appears partial
// under its own name.
TEST_F(Faults, InterruptedInstallationsLeaveNothingAfterTheNextStart)
{
    const QString fonts = UserFontsDir();
    ASSERT_FALSE(fonts.isEmpty());
    // Large enough that a kill soon after the start lands during the copy.
    const QByteArray big = randomBytes(32 << 20, 21);
    const QString source = sandbox.write(QStringLiteral("big.ttf"), big);
    // Files of the user's and of other programs in the font folder.
    const QStringList foreign = {QStringLiteral("Mine.ttf"), QStringLiteral(".hidden.ttf"),
                                 QStringLiteral(".Mine.ttf.Xy12Ab"), QStringLiteral(".zelvar-copy-my-own")};
    for (const QString &n : foreign)
        sandbox.write(QStringLiteral("data/fonts/") + n, "the user's");

    constexpr int Runs = 24;
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> delayMs(0, 30);
    for (int run = 0; run < Runs; ++run) {
        const QString target = fonts + QStringLiteral("/big-%1.ttf").arg(run);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            const char go = 'g';
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(2);
            ::_exit(CopyFileProgress(source, target, nullptr, TCopyMode::cmNoReplace) ? 0 : 1);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }

    // Whatever has a font's name is whole; the rest are hidden leftovers.
    const auto leftovers = [&] {
        QStringList left;
        for (const QString &e : entriesOf(fonts)) {
            if (foreign.contains(e))
                continue;
            if (e.startsWith(QLatin1String("big-")))
                EXPECT_EQ(QFileInfo(fonts + QLatin1Char('/') + e).size(), big.size()) << e.toStdString();
            else
                left << e;
        }
        return left;
    };
    const QStringList before = leftovers();
    for (const QString &e : before)
        EXPECT_TRUE(e.startsWith(QLatin1Char('.'))) << e.toStdString();
    RecordProperty("partial_copies_left", int(before.size()));
    if (before.isEmpty())
        GTEST_SKIP() << "no kill landed during a copy in " << Runs << " runs";

    open();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(',').toStdString();
    for (const QString &n : foreign)
        EXPECT_EQ(ReadTestFile(fonts + QLatin1Char('/') + n), QByteArray("the user's")) << n.toStdString();
}

// ---- settings --------------------------------------------------------------------------

TEST_F(Faults, DamagedSettingsFilesStartCleanly)
{
    const QString defaults = LoadStr(2012) + '\n' + LoadStr(2013) + '\n' + LoadStr(2014);
    struct Case
    {
        const char *name;
        QByteArray ini;
        QString sample;
    };
    QByteArray garbage = randomBytes(8192, 5);
    QByteArray garbageWithSections = randomBytes(2048, 6) + "\n[text]\x01\ncount=\xff\xfe\n[options\ndir=\0\n" +
                                     randomBytes(2048, 7);
    const Case cases[] = {
        {"binary garbage", garbage, defaults},
        {"garbage around broken sections", garbageWithSections, defaults},
        {"count of 2147483647", "[text]\ncount=2147483647\n0=a\n", QString()},
        {"count beyond 32 bits", "[text]\ncount=99999999999\n0=a\n", defaults},
        {"count of -2147483648, no 32-bit count", "[text]\ncount=-2147483648\n0=a\n", defaults},
        {"count as hexadecimal", "[text]\ncount=0x2\n0=a\n1=b\n", "a\nb"},
        {"a line of 100000 characters", "[text]\ncount=1\n0=" + QByteArray(100000, 'z') + "\n",
         QString(1023, QLatin1Char('z'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        exceptions.clear();
        sandbox.write(QStringLiteral("bin/Zelvar.ini"), c.ini);
        auto &w = open();
        if (QByteArray(c.name) == "count of 2147483647") {
            // As many lines as the program reads at most, the first one stored.
            EXPECT_EQ(w.Memo1->document()->blockCount(), 100000);
            EXPECT_TRUE(w.Memo1->toPlainText().startsWith("a\n"));
        } else {
            EXPECT_EQ(w.Memo1->toPlainText(), c.sample);
        }
        EXPECT_EQ(w.DirectoryListBox1->Directory(), QDir::cleanPath(sandbox.exeDir()));
        browse(fontDir);
        closeAndDestroy();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
        // The directory is stored readably, and the next start finds it.
        EXPECT_EQ(TIniFile(iniFile()).ReadString("options", "dir", ""), fontDir);
        auto &again = open();
        EXPECT_EQ(again.DirectoryListBox1->Directory(), fontDir);
        form.reset();
    }
}

TEST_F(Faults, SettingsInAReadOnlyDirectory)
{
    // The program's directory is read-only from the start: the settings live
    // in the user's configuration directory instead, and nothing is lost.
    QFile::setPermissions(sandbox.exeDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    PermissionsBind bind;
    if (!bind.Able())
        GTEST_SKIP() << "cannot make file permissions bind this process";
    {
        auto &w = open();
        makeUserState(w);
        browse(fontDir);
        closeAndDestroy();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(iniFile()));
    const QString stored = sandbox.file(QStringLiteral("config/zelvar/Zelvar.ini"));
    EXPECT_EQ(TIniFile(stored).ReadString("text", "3", ""), "my own line");
    {
        auto &w = open();
        EXPECT_EQ(w.DirectoryListBox1->Directory(), fontDir);
        EXPECT_TRUE(w.Memo1->toPlainText().endsWith("\nmy own line"));
        form.reset();
    }

    // That directory read-only too, the file in it still writable: no file
    // can be made beside it, so it is written in place, and the edit kept.
    QFile::setPermissions(sandbox.file(QStringLiteral("config/zelvar")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        auto &w = open();
        EXPECT_TRUE(w.Memo1->toPlainText().endsWith("\nmy own line"));
        w.Memo1->selectAll();
        QTest::keyClicks(w.Memo1, QStringLiteral("replaced"));
        closeAndDestroy();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
    EXPECT_EQ(TIniFile(stored).ReadString("text", "0", ""), "replaced");
    EXPECT_EQ(TIniFile(stored).ReadInteger("text", "count", 0), 1);
    EXPECT_EQ(entriesOf(sandbox.file(QStringLiteral("config/zelvar"))), QStringList{"Zelvar.ini"});

    // The file read-only as well: the write fails with a message, and the
    // stored file stays as it was.
    const QByteArray old = ReadTestFile(stored);
    QFile::setPermissions(stored, QFileDevice::ReadOwner);
    errors.clear();
    {
        auto &w = open();
        w.Memo1->selectAll();
        QTest::keyClicks(w.Memo1, QStringLiteral("lost"));
        closeAndDestroy();
    }
    EXPECT_EQ(errors, QStringList{LoadStr(617)});
    EXPECT_EQ(ReadTestFile(stored), old);
    EXPECT_EQ(entriesOf(sandbox.file(QStringLiteral("config/zelvar"))), QStringList{"Zelvar.ini"});
}

TEST_F(Faults, SettingsOntoAFullFileSystemKeepTheOldFile)
{
    sandbox.write(QStringLiteral("bin/Zelvar.ini"), "[options]\ndir=/\n[text]\ncount=1\n0=kept\n");
    const QByteArray old = ReadTestFile(iniFile());
    auto &w = open();
    w.Memo1->selectAll();
    QTest::keyClicks(w.Memo1, QString(600, QLatin1Char('w')));
    {
        FileSizeLimit full(256);
        if (!full.Able())
            GTEST_SKIP() << "cannot limit the file size";
        closeAndDestroy();
    }
    EXPECT_EQ(errors, QStringList{LoadStr(617)});
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
    EXPECT_EQ(ReadTestFile(iniFile()), old);
    // No half-written temporary file is left beside it.
    for (const QString &e : entriesOf(sandbox.exeDir()))
        EXPECT_FALSE(e.startsWith('.')) << e.toStdString();
}

TEST_F(Faults, FolderNameWithALineBreakKeepsTheRestOfTheSession)
{
    // A name the settings file cannot hold: its value keeps what was stored,
    // everything else of the run is stored, and the user is told once.
    sandbox.write(QStringLiteral("bin/Zelvar.ini"), "[options]\ndir=" + fontDir.toUtf8() + "\n[text]\ncount=1\n0=old\n");
    const QString odd = sandbox.file(QStringLiteral("two\nlines"));
    ASSERT_TRUE(QDir().mkpath(odd));
    auto &w = open();
    browse(odd);
    ASSERT_EQ(w.DirectoryListBox1->Directory(), odd);
    w.Memo1->selectAll();
    QTest::keyClicks(w.Memo1, QStringLiteral("typed"));
    Application().AddForm(&w); // its placement is stored at the close
    closeAndDestroy();
    Application().RemoveForm(&w);
    EXPECT_EQ(errors, QStringList{LoadStr(2031)});
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
    TIniFile ini(iniFile());
    EXPECT_EQ(ini.ReadString("options", "dir", ""), fontDir);
    EXPECT_EQ(ini.ReadInteger("text", "count", 0), 1);
    EXPECT_EQ(ini.ReadString("text", "0", ""), "typed");
    EXPECT_NE(TIniFile(sandbox.exeDir() + QStringLiteral("zelvar.INI")).ReadInteger("display", "resx", 0), 0);
}

// A folder whose name is no UTF-8 text cannot come back from the settings
// file as the same folder: the one stored before is kept, and the user told.
TEST_F(Faults, FolderNameThatIsNoTextKeepsTheStoredFolder)
{
    sandbox.write(QStringLiteral("bin/Zelvar.ini"), "[options]\ndir=" + fontDir.toUtf8() + "\n");
    ASSERT_EQ(::mkdir((QFile::encodeName(fontDir) + "/bad\xFF" "dir").constData(), 0755), 0);
    auto &w = open();
    browse(fontDir);
    // Into the folder, as a user does in the directory list.
    auto *dirs = w.DirectoryListBox1;
    const auto items = dirs->findItems(QStringLiteral("bad\ufffddir"), Qt::MatchEndsWith);
    ASSERT_EQ(items.size(), 1) << "the folder is not listed";
    dirs->setCurrentItem(items.first());
    QTest::keyClick(dirs, Qt::Key_Return);
    ASSERT_EQ(EncodeFileName(dirs->Directory()), QFile::encodeName(fontDir) + "/bad\xFF" "dir");
    closeAndDestroy();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains("not UTF-8 text")) << errors.front().toStdString();
    EXPECT_EQ(TIniFile(iniFile()).ReadString("options", "dir", ""), fontDir);
    ::rmdir((QFile::encodeName(fontDir) + "/bad\xFF" "dir").constData()); // Qt's removal cannot name it
}

TEST_F(Faults, UnreadableOrReadOnlySettingsFileIsKept)
{
    // A file the program may not read or may not write is not replaced: the
    // write fails as on a write-protected disk, and the file stays as it was.
    const struct
    {
        const char *name;
        QFileDevice::Permissions mode;
    } cases[] = {
        {"write-only", QFileDevice::WriteOwner},
        {"read-only", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther},
    };
    const QByteArray old = "; the user's notes\n[options]\ndir=/\n[text]\ncount=1\n0=kept\n[mine]\nx=1\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        exceptions.clear();
        sandbox.write(QStringLiteral("bin/Zelvar.ini"), old);
        QFile::setPermissions(iniFile(), c.mode);
        {
            PermissionsBind bind;
            if (!bind.Able())
                GTEST_SKIP() << "cannot make file permissions bind this process";
            auto &w = open();
            w.Memo1->selectAll();
            QTest::keyClicks(w.Memo1, QStringLiteral("typed"));
            closeAndDestroy();
        }
        EXPECT_EQ(errors, QStringList{LoadStr(617)});
        EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
        QFile::setPermissions(iniFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(ReadTestFile(iniFile()), old);
    }
}

TEST_F(Faults, SettingsLinkedToAFifoStayLinked)
{
    // Linking the settings files to a FIFO (or to a null device) is how a
    // user keeps the program from storing anything: nothing is written, no
    // message, and the links and their target stay.
    const QString fifo = sandbox.file(QStringLiteral("sink"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList files = {iniFile(), sandbox.exeDir() + QStringLiteral("zelvar.INI")};
    for (const QString &f : files)
        ASSERT_TRUE(QFile::link(fifo, f));
    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    Application().AddForm(&w); // its placement is stored at the close
    closeAndDestroy();
    Application().RemoveForm(&w);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
    for (const QString &f : files) {
        EXPECT_TRUE(QFileInfo(f).isSymLink()) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).symLinkTarget(), fifo);
    }
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entriesOf(sandbox.exeDir()).filter(QStringLiteral("ini"), Qt::CaseInsensitive),
              QStringList({"Zelvar.ini", "zelvar.INI"}));
}

TEST_F(Faults, SettingsWithAByteOrderMarkAndForeignBytes)
{
    // A file saved by an editor that puts a mark of UTF-8 first and keeps
    // a line in Latin-1: the sample comes back whole; after typing a line,
    // the mark and the untouched line keep their bytes.
    const QByteArray bom = "\xEF\xBB\xBF";
    sandbox.write(QStringLiteral("bin/Zelvar.ini"),
                  bom + "[options]\ndir=" + fontDir.toUtf8() + "\n[text]\ncount=2\n0=caf\xE9 cr\xE8me\n1=two\n");
    auto &w = open();
    EXPECT_EQ(w.DirectoryListBox1->Directory(), fontDir);
    EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("caf\uFFFD cr\uFFFDme\ntwo"));
    w.Memo1->setFocus();
    w.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.Memo1, QStringLiteral(" more"));
    closeAndDestroy();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(ReadTestFile(iniFile()),
              bom + "[options]\ndir=" + fontDir.toUtf8() + "\n[text]\ncount=2\n0=caf\xE9 cr\xE8me\n1=two more\n");
}

// ---- the browsed directory vanishes ------------------------------------------------------------

TEST_F(Faults, BrowsedDirectoryDeletedWhileShown)
{
    const QString good = testFont(QStringLiteral("a.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    sandbox.write(QStringLiteral("fonts-src/b.ttf"), ReadTestFile(good));
    QDir().mkpath(fontDir + QStringLiteral("/sub"));
    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    clickFile(QStringLiteral("a.ttf"));
    ASSERT_EQ(w.LabelFontName->text(), TestFamily);
    const QString sample = w.Memo1->toPlainText();

    ASSERT_TRUE(QDir(fontDir).removeRecursively());
    // The loaded font's file is gone with it; the sample still paints.
    w.Memo1->grab();

    // A click on a listed file that is gone.
    clickFile(QStringLiteral("b.ttf"));
    EXPECT_EQ(errors, QStringList{LoadStr(2003)});
    EXPECT_TRUE(FontLoader->TTFFileNames().isEmpty());
    EXPECT_FALSE(QFontDatabase::families().contains(TestFamily));

    // Opening the vanished directory or its vanished subdirectory keeps the list where it is.
    auto *dirs = w.DirectoryListBox1;
    for (const QString &entry : {QStringLiteral("sub"), QStringLiteral("fonts-src")}) {
        const auto items = dirs->findItems(entry, Qt::MatchEndsWith);
        ASSERT_FALSE(items.isEmpty()) << entry.toStdString();
        dirs->scrollToItem(items.first());
        doubleClick(dirs->viewport(), dirs->visualItemRect(items.first()).center());
        EXPECT_EQ(dirs->Directory(), fontDir);
    }
    // A re-read of the file list finds nothing, and nothing can be selected.
    w.FileListBox1->Update();
    EXPECT_EQ(w.FileListBox1->count(), 0);
    QTest::mouseClick(w.FileListBox1->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(errors.size(), 1);
    // Up to the parent, which exists.
    const auto parents = dirs->findItems(QFileInfo(sandbox.path()).fileName(), Qt::MatchEndsWith);
    ASSERT_FALSE(parents.isEmpty());
    dirs->scrollToItem(parents.first());
    doubleClick(dirs->viewport(), dirs->visualItemRect(parents.first()).center());
    EXPECT_EQ(dirs->Directory(), sandbox.path());
    EXPECT_EQ(w.StatusBar1->currentMessage(), sandbox.path());
    EXPECT_EQ(w.Memo1->toPlainText(), sample);
    closeAndDestroy();
    EXPECT_EQ(TIniFile(iniFile()).ReadString("text", "3", ""), "my own line");
}

// ---- printing ---------------------------------------------------------------------------------

TEST_F(Faults, PdfOutputInAMissingDirectoryIsReportedAndPrintingGoesOn)
{
    const QString good = testFont(QStringLiteral("p.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TPrinter &printer = TPrinter::instance();
    printer.UseSystemPrinters();
    const int pdf = int(printer.Printers().indexOf(TPrinter::PdfPrinterName()));
    ASSERT_GE(pdf, 0);
    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    clickFile(QStringLiteral("p.ttf"));
    ASSERT_TRUE(w.SpeedButtonDrucken->isEnabled());
    printer.SetPrinterIndex(pdf);

    // Prints all pages from the preview once it is up, then closes it.
    const auto printFromPreview = [&] {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            QTest::mouseClick(FormPreview->QvBtnPrintAll, Qt::LeftButton);
            QTest::mouseClick(FormPreview->QvBtnExit, Qt::LeftButton);
        });
        QTest::mouseClick(w.SpeedButtonDrucken, Qt::LeftButton);
        return ran;
    };

    const QString missing = sandbox.file(QStringLiteral("no/such/dir/out.pdf"));
    printer.SetPdfOutputFile(missing);
    ASSERT_TRUE(printFromPreview());
    // The class library's text, and under it the file and why.
    const QString cannotStart = QStringLiteral("Der Druckauftrag konnte nicht gestartet werden\n") + missing
                                + QStringLiteral(" cannot be written: No such file or directory");
    ASSERT_EQ(exceptions.size(), 1);
    EXPECT_EQ(exceptions.first(), cannotStart);
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(FormPreview->isVisible());
    EXPECT_FALSE(QFileInfo::exists(sandbox.file(QStringLiteral("no"))));

    // Without the hook the standard error display shows it in a box.
    Application().SetExceptionHandler({});
    QString boxText;
    QTimer::singleShot(0, [&] {
        // Runs inside the preview; the next timer inside the error box.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->accept();
            }
        });
        QTest::mouseClick(FormPreview->QvBtnPrintAll, Qt::LeftButton);
        QTest::mouseClick(FormPreview->QvBtnExit, Qt::LeftButton);
    });
    QTest::mouseClick(w.SpeedButtonDrucken, Qt::LeftButton);
    Application().SetExceptionHandler([this](const QString &msg) { exceptions << msg; });
    EXPECT_EQ(boxText, cannotStart);
    EXPECT_FALSE(FormPreview->isVisible());

    // The program goes on: the same sheet prints to a path that exists.
    const QString out = sandbox.file(QStringLiteral("out.pdf"));
    printer.SetPdfOutputFile(out);
    ASSERT_TRUE(printFromPreview());
    EXPECT_EQ(exceptions.size(), 1) << exceptions.join('|').toStdString();
    EXPECT_GT(QFileInfo(out).size(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(w.Memo1->toPlainText().endsWith("\nmy own line"));
}

// ---- names that are no UTF-8 ------------------------------------------------------------------

namespace {

bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

QByteArray readRaw(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

} // namespace

// Folders and fonts whose names are no UTF-8 (Latin-1 names from an old
// archive, say) are listed, shown with U+FFFD for those bytes, and loaded and
// installed by their real names.
TEST_F(Faults, NamesThatAreNoUtf8AreListedLoadedAndInstalled)
{
    const QString good = testFont(QStringLiteral("good.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QByteArray font = ReadTestFile(good);
    const QByteArray root = QFile::encodeName(fontDir);
    ASSERT_EQ(::mkdir((root + "/caf\xe9").constData(), 0755), 0);
    ASSERT_TRUE(writeRaw(root + "/caf\xe9/f\xfcr.ttf", font));
    ASSERT_TRUE(writeRaw(root + "/\xff\xfe.ttf", font));
    QFile::remove(good);

    auto &w = open();
    makeUserState(w);
    browse(fontDir);
    const QString shownFile = QStringLiteral("\ufffd\ufffd.ttf");
    clickFile(shownFile);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w.LabelFontName->text(), TestFamily);

    // Into the folder, which the directory list shows.
    auto *dirs = w.DirectoryListBox1;
    const auto items = dirs->findItems(QStringLiteral("caf\ufffd"), Qt::MatchEndsWith);
    ASSERT_EQ(items.size(), 1) << "the folder is not listed";
    dirs->setCurrentItem(items.first());
    QTest::keyClick(dirs, Qt::Key_Return);
    EXPECT_EQ(w.StatusBar1->currentMessage(), fontDir + QStringLiteral("/caf\ufffd"));
    clickFile(QStringLiteral("f\ufffdr.ttf"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w.LabelFontName->text(), TestFamily);
    ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());

    w.SpeedButtonInstall->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(infos, QStringList{FmtLoadStr(2018, {TestFamily})});
    EXPECT_EQ(readRaw(QFile::encodeName(w.FontsDir()) + "/f\xfcr.ttf"), font) << "installed under its real name";
    EXPECT_EQ(readRaw(root + "/caf\xe9/f\xfcr.ttf"), font);
}

// ---- a print server that never answers ------------------------------------------------------

class SilentPrintServerFaults : public Faults
{
protected:
    void SetUp() override
    {
        Faults::SetUp();
        TPrinter::instance().UseSystemPrinters();
    }
    void TearDown() override
    {
        Faults::TearDown();
        TPrinter::instance().SetPdfOutputFile(QString());
        TPrinter::instance().SetListWaitLimit(500);
    }

    // The window as the program shows it, reading the system's printer list
    // in the background; once that read has reached the server.
    TFormZelvar &openOn(const SilentPrintServer &server)
    {
        form = std::make_unique<TFormZelvar>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.Connections() > 0; }, 20000))
            << "the printer list never asked the server";
        return *form;
    }
};

// Choosing a font, from the file list or among the installed families, only
// needs to know whether printing is possible: it never waits for the list.
// Closing the program does not wait for it either.
TEST_F(SilentPrintServerFaults, FontSelectionAndExitDoNotWaitForThePrinterList)
{
    if (testFont(QStringLiteral("p.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    SilentPrintServer server(sandbox.file(QStringLiteral("cups.sock")), std::chrono::seconds(150));
    if (!server.Able())
        GTEST_SKIP() << "cannot listen on a Unix socket here";
    auto &w = openOn(server);
    makeUserState(w);
    browse(fontDir);
    clickFile(QStringLiteral("p.ttf"));
    EXPECT_FALSE(server.ClientGaveUp() || server.Released()) << "the selection waited for the print server";
    EXPECT_EQ(w.LabelFontName->text(), TestFamily);
    EXPECT_TRUE(w.SpeedButtonDrucken->isEnabled()) << "the PDF printer is always there";
    EXPECT_FALSE(w.PrintingSetUp());

    w.CheckBoxSelect->click();
    ASSERT_GT(w.ListBoxInstalledFonts->count(), 0);
    w.ListBoxInstalledFonts->setCurrentRow(0);
    EXPECT_FALSE(server.ClientGaveUp() || server.Released()) << "the installed family waited for the print server";
    EXPECT_TRUE(w.SpeedButtonDrucken->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();

    // Exit: the window closes, saves, and the program's last step leaves the
    // silent read behind instead of waiting for it.
    closeAndDestroy();
    TPrinter::instance().DropBackgroundList();
    EXPECT_FALSE(server.ClientGaveUp() || server.Released()) << "the exit waited for the print server";
    EXPECT_EQ(TIniFile(iniFile()).ReadString("text", "3", ""), "my own line");
}

// Printing does not wait for a print server that never answers: after a
// moment under the wait cursor the user is told once, in a message naming
// the server, and the sheet goes to the PDF printer at once. The server's
// printers join the list when it answers; the PDF printer stays chosen.
TEST_F(SilentPrintServerFaults, PrintingGoesToThePdfPrinterAndNamesTheSilentServerOnce)
{
    if (testFont(QStringLiteral("p.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString socket = sandbox.file(QStringLiteral("cups.sock"));
    SilentPrintServer server(socket, std::chrono::seconds(150));
    if (!server.Able())
        GTEST_SKIP() << "cannot listen on a Unix socket here";
    TPrinter &printer = TPrinter::instance();
    printer.SetListWaitLimit(300);
    auto &w = openOn(server);
    browse(fontDir);
    clickFile(QStringLiteral("p.ttf"));
    ASSERT_TRUE(w.SpeedButtonDrucken->isEnabled());

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const QString out = sandbox.file(QStringLiteral("sheet%1.pdf").arg(attempt));
        printer.SetPdfOutputFile(out);
        infos.clear();
        std::vector<int> cursors; // the screen cursor while the click waits
        QString printerInPreview;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (FormPreview && FormPreview->isVisible()) {
                probe.stop();
                printerInPreview = printer.PrinterName();
                QTest::mouseClick(FormPreview->QvBtnPrintAll, Qt::LeftButton);
                QTest::mouseClick(FormPreview->QvBtnExit, Qt::LeftButton);
                return;
            }
            cursors.push_back(Screen().Cursor());
        });
        probe.start(10);
        QTest::mouseClick(w.SpeedButtonDrucken, Qt::LeftButton);
        probe.stop();
        if (attempt == 0) {
            ASSERT_EQ(infos.size(), 1);
            EXPECT_TRUE(infos.first().contains(socket)) << infos.first().toStdString();
            ASSERT_FALSE(cursors.empty()) << "the window was not repainted while it waited";
            EXPECT_EQ(cursors.front(), crHourGlass);
        } else {
            EXPECT_TRUE(infos.isEmpty()) << "told twice: " << infos.join('|').toStdString();
        }
        EXPECT_EQ(printerInPreview, TPrinter::PdfPrinterName());
        EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('|').toStdString();
        EXPECT_GT(QFileInfo(out).size(), 0) << "the sheet did not reach the PDF";
        EXPECT_EQ(Screen().Cursor(), crDefault);
        EXPECT_FALSE(server.ClientGaveUp() || server.Released());
    }
    EXPECT_TRUE(printer.WithoutServer());
    EXPECT_EQ(printer.Printers(), QStringList{TPrinter::PdfPrinterName()});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

// ---- many fonts in turn ----------------------------------------------------------------------------

TEST_F(Faults, AThousandFontsLoadedAndRemovedInTurnLeaveNothingBehind)
{
    const QString first = testFont(QStringLiteral("f0000.ttf"));
    if (first.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    constexpr int Count = 1000;
    QStringList paths{first};
    const QByteArray from = QFile::encodeName(first);
    for (int i = 1; i < Count; ++i) {
        // Hard links: a thousand distinct font paths without a thousand copies.
        const QString p = fontDir + QStringLiteral("/f%1.ttf").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_EQ(::link(from.constData(), QFile::encodeName(p).constData()), 0);
        paths << p;
    }
    auto &w = open();
    browse(fontDir);
    ASSERT_EQ(w.FileListBox1->count(), Count);

    long warm = 0;
    for (int i = 0; i < Count; ++i) {
        w.FileListBox1->SetItemIndex(i);
        w.FileListBox1Click();
        ASSERT_EQ(FontLoader->TTFFileNames(), QStringList{paths.at(i)}) << i;
        if (i == 99) {
            ::malloc_trim(0);
            warm = residentBytes();
        }
    }
    ASSERT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    w.FileListBox1->SetItemIndex(-1);
    w.FileListBox1Click();
    EXPECT_TRUE(FontLoader->TTFFileNames().isEmpty());
    EXPECT_TRUE(FontLoader->FontNames().isEmpty());
    EXPECT_TRUE(FontLoader->FontFlags().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempFot()));
    EXPECT_FALSE(QFontDatabase::families().contains(TestFamily));
    // No path is still registered (a removal of an unregistered path fails).
    int registered = 0;
    for (const QString &p : paths)
        registered += RemoveFontResource(p) ? 1 : 0;
    EXPECT_EQ(registered, 0);
    // Memory stays within a bound: 900 more loads may not add 8 MB (a leak of
    // 9 KB or more per load would; the measured growth is far below).
    ::malloc_trim(0);
    const long grown = residentBytes() - warm;
    RecordProperty("resident_growth_bytes", std::to_string(grown));
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(grown, 8L << 20) << "resident memory grew by " << grown << " bytes";
#else
    // AddressSanitizer keeps freed memory in quarantine, so resident memory
    // says nothing here; LeakSanitizer checks for leaks at the end instead.
    (void)grown;
#endif
}

// ---- what the labels show -----------------------------------------------------------------------

TEST_F(Faults, LabelsShowTheirWholeText)
{
    if (testFont(QStringLiteral("l.ttf")).isEmpty() || CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"),
                                                                    QStringLiteral("fonts-src/i.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    const auto fits = [&](const QWidget *widget, const QString &text) {
        const int need = widget->fontMetrics().horizontalAdvance(text);
        const QRect room = widget->geometry().intersected(widget->parentWidget()->rect());
        return room.width() >= need && widget->isVisible();
    };
    EXPECT_GE(w.CheckBoxSelect->width(), w.CheckBoxSelect->sizeHint().width()) << "the check box caption fits";
    clickFile(QStringLiteral("l.ttf"));
    EXPECT_TRUE(fits(w.LabelFontName, TestFamily)) << w.LabelFontName->width();
    clickFile(QStringLiteral("i.ttf"));
    EXPECT_TRUE(fits(w.LabelFontName, QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(fits(w.LabelFontInstalled, LoadStr(2001))) << w.LabelFontInstalled->width();
}
