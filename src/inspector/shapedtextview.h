#pragma once

// Views that draw a text with the text engine: the tester's sample (each line
// of the text at one size) and the waterfall (the text at a row of sizes).

#include "textengine/shapedtext.h"
#include "textengine/textsettings.h"

#include <QMap>
#include <QWidget>

#include <memory>
#include <vector>

class TShapedTextView final : public QWidget
{
    Q_OBJECT
public:
    explicit TShapedTextView(QWidget *parent = nullptr);

    void SetFace(std::shared_ptr<const TTextFace> face);
    void SetSettings(const TTextSettings &settings);
    // Sizes in pixels for a waterfall (one row each, the first line of the
    // text); none: every line of the text at the settings' size.
    void SetWaterfall(const QList<qreal> &sizes);

    // The shaped rows, as drawn (for tests).
    int RowCount() const { return int(rows_.size()); }
    const TShapedText &Row(int i) const { return *rows_[size_t(i)]; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Rebuild();

    std::shared_ptr<const TTextFace> face_;
    TTextSettings settings_;
    QList<qreal> waterfall_;
    std::vector<std::unique_ptr<TShapedText>> rows_;
};
