#pragma once
// The picture of a block the block dialogs show: its entities fitted into a
// white rectangle with a margin, drawn with the block collection's own line
// patterns and hatch styles.

#include <QFrame>
#include <QImage>

class CQVKCurves;

// Deselects the entities (selection marks would show), fits their extents
// into width x height less margin pixels on each side and draws them.
QImage DrawBlockPicture(CQVKCurves* entities, int width, int height, int margin);

class CBlockPreview : public QFrame {
    Q_OBJECT
public:
    explicit CBlockPreview(QWidget* parent = nullptr);
    // Null shows the white frame only.
    void SetEntities(CQVKCurves* entities);
    CQVKCurves* Entities() const { return m_entities; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CQVKCurves* m_entities = nullptr;
};
