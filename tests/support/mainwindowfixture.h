#pragma once

#include "support/testsupport.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TFormZelvar;

// A main window in a sandbox, driven through its controls: message boxes,
// the standard error display and the file browser launcher are recorded
// instead of shown, and printing goes to one virtual printer.
class MainWindowFixture : public ::testing::Test
{
protected:
    MainWindowFixture();
    ~MainWindowFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Creates the window, shows it and makes it active.
    TFormZelvar &open();
    // Ends the run as the user does: close, then the window is destroyed.
    void closeAndDestroy();
    // Shows a directory in the file browser.
    void browse(const QString &dir);
    // A click on a file list entry, as the user makes it.
    void clickFile(const QString &name);
    // A copy of an installed font in the browsed directory.
    QString copySystemFont(const QString &file, const QString &as);
    // A copy of DejaVu Sans renamed "Zelvar Test", a family surely not installed.
    QString uninstalledFont(const QString &as);

    TestSandbox sandbox;
    QString fontDir;       // sandbox/fonts-src
    QStringList errors;    // texts of error boxes, in order
    QStringList infos;     // texts of the other message boxes
    QStringList exceptions; // messages of the standard error display
    QStringList launched;  // directories the file browser was started on
    std::unique_ptr<TFormZelvar> form;
};

// The main window with the program's preview window made, as printing needs
// it; the preview window goes again after each test.
class MainWindowWithPreview : public MainWindowFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Prints the sheet of the print button to the PDF printer, all pages,
    // into the sandbox file name; the file's path.
    QString printToPdf(const QString &name);
};
