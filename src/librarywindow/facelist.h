#pragma once

// The library window's list of results: a model over the faces a search
// found, and a delegate that draws each face's name with the face's own
// glyphs (read from its file by the text engine, never registered with the
// font system) above its names and marks in the window's font. Only the rows
// on screen are drawn; their faces are loaded when first drawn and kept in a
// small cache, so that a list of tens of thousands scrolls smoothly.

#include "library/facerecord.h"
#include "textengine/shapedtext.h"
#include "textengine/textface.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

#include <list>
#include <unordered_map>
#include <memory>

class TFaceListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { FaceIdRole = Qt::UserRole + 1, PathRole, FaceIndexRole };

    explicit TFaceListModel(QObject *parent = nullptr);

    // The faces to list: rows are indexes into faces (a copy is kept, so the
    // rows stay right whatever happens to the library meanwhile).
    void SetFaces(const QList<TFaceRecord> &faces, const QList<int> &rows);
    const TFaceRecord *Record(int row) const;
    const QList<TFaceRecord> &Faces() const { return faces_; }
    const QList<int> &Rows() const { return rows_; }
    // The row of a face, -1 when it is not listed.
    int RowOfFace(qint64 faceId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<TFaceRecord> faces_;
    QList<int> rows_;
};

// The marks of a face as a short text ("installed · duplicate"); "" for none.
QString FaceMarks(const TFaceRecord &face);
// The family and style as one name ("Library Pair Bold").
QString FaceName(const TFaceRecord &face);

// The faces drawn lately, least recently used ones let go first: each a face
// read from its file and its name shaped at the size of the list.
class TFaceDrawings
{
public:
    explicit TFaceDrawings(int capacity = 300) : capacity_(capacity) {}

    struct Entry
    {
        QString path;
        int faceIndex = 0;
        std::unique_ptr<TShapedText> shaped; // null when the face cannot be drawn
        QString problem;                     // why not
    };
    // The drawing of a face's name, made when not kept.
    const Entry &Get(const TFaceRecord &face, const QString &text, qreal pixelSize);
    int Size() const { return int(entries_.size()); }
    // How many faces were read from their files so far.
    int Loads() const { return loads_; }
    void Clear();

private:
    int capacity_;
    int loads_ = 0;
    std::list<qint64> order_; // most recent first
    struct Slot
    {
        Entry entry;
        std::list<qint64>::iterator at;
    };
    std::unordered_map<qint64, Slot> entries_;
};

class TFaceDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TFaceDelegate(const TFaceListModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The size of the drawn names in pixels.
    static constexpr qreal NamePixels = 26;
    TFaceDrawings &Drawings() const { return drawings_; }

private:
    const TFaceListModel *model_;
    mutable TFaceDrawings drawings_;
};
