#pragma once

#include <QByteArray>
#include <QString>

// Shared pieces of the benchmarks: the scratch directory, the fonts the
// setup installs, font copies with a family of their own, and measurements.

// How many times each benchmark runs; the table gives the median of the runs.
constexpr int BenchRuns = 5;

// The run's scratch directory (removed at exit). The program's executable
// directory, XDG_DATA_HOME and XDG_CONFIG_HOME point below it.
QString ScratchRoot();
// ScratchRoot() + "/" + name, with its directories made.
QString ScratchPath(const QString &name);

// An installed font file by file name ("DejaVuSans.ttf"); empty when missing.
QString SetupFontFile(const QString &fileName);
// The largest .ttf of the font packages the setup installs.
QString LargestSetupFont();

// The bytes of a font file whose family (and full and PostScript names) start
// with a tag of four characters made from n instead, so that each n gives a
// family that is not installed. Empty when the file is no sfnt font.
QByteArray RenamedFont(const QString &path, int n);
// A small font made at bench time: DejaVu Sans cut down to the printable
// ASCII characters by fontTools' subsetter, in the scratch directory. Empty,
// with the reason in error, when that cannot be done.
QString SmallSetupFont(QString *error = nullptr);

// A TrueType font of `glyphs` glyphs (simple boxes) made by fontTools at
// bench time, mapped from ASCII and the CJK and Hangul blocks, with the
// family `family`, at ScratchPath(name); made once per run. Empty when
// fontTools is missing.
QString LargeGlyphFont(const QString &name, int glyphs, const QString &family = QStringLiteral("Zelvar Bench Large"));
// Writes bytes to path; false on failure.
bool WriteFile(const QString &path, const QByteArray &bytes);

// The sample text the main window starts with, as lines.
QString SampleText();

namespace benchmark {
class State;
}
// The lower bound of a switch to another font file (bench_fonts.cpp): FreeType
// alone opens one of two renamed copies of the font in turn and renders the
// glyphs of the sample text at 12 points on a 96 dpi screen.
void FontSwitchBound(benchmark::State &state, const QString &font, const QString &label, int firstTag);

// Resident memory of this process, KiB.
long ResidentKiB();
// Memory the allocator has handed out and not got back, KiB.
long HeapInUseKiB();

struct TLibraryPaths;
// The number of font files of the library rows (20,000 unless
// ZELVAR_BENCH_LIBRARY_FILES sets fewer).
int LibraryBenchFiles();
// The library of LibraryBenchFiles() font files (bench_library.cpp), indexed
// once per run with no installed fonts: its paths; the reason when it cannot
// be had (empty when it can). The library window's rows open it too.
QString BenchIndexedLibrary(TLibraryPaths *paths);
