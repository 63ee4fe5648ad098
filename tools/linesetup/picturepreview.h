#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QToolButton;

namespace qn {

// The preview panel of the picture dialog: the picture's size (" (640x480)", or "Grafik:"
// for a file that is no picture), a button for the full view and the picture drawn into a
// box ("(Leer)" without one).
class TPicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit TPicturePreview(QWidget* parent = nullptr);

    // Loads the file when it exists; a file that is no picture clears the preview.
    void ShowFile(const QString& fileName);
    const QImage& Picture() const { return m_picture; }
    QString SizeText() const;
    // The window "Vorschau:" with the picture stretched in it.
    void OpenFullView();

    // Where the picture goes in a box of that size: centred at its size when it fits,
    // otherwise scaled into the box keeping its aspect ratio.
    static QRect PictureRect(QSize picture, QRect box);

private:
    class TPaintBox;
    QImage m_picture;
    QLabel* m_label;
    QToolButton* m_preview;
    TPaintBox* m_box;
};

} // namespace qn
