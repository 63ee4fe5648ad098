#pragma once

#include "uikit/look/lookfont.h"
#include "uikit/minihtml/htmlpictures.h"
#include "uikit/minihtml/minihtmlrenderer.h"
#include "uikit/widgets/frame3d.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace qn {

class TShellOpener;

// Which dimension an auto-sizing label takes from its text.
enum class TAutoSizeType : quint8 { asVertical, asHorizontal, asBoth };

// A label showing a rich text with the compact renderer. It sizes itself to its text through
// sizeHint and heightForWidth, shows the hand cursor over anchors and opens web and mail
// anchors through the shell opener.
class THtmlLabel : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TVZHTM")
    // For the look rules: background and "Font" (Name, Size, Color).
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(QObject* Font READ LookFont)

public:
    explicit THtmlLabel(QWidget* parent = nullptr);

    // CR and LF are dropped: line breaks are written as markup ("<br>").
    void SetHTMLText(const QString& text);
    const QString& HTMLText() const { return m_text; }

    void SetAutoSizing(bool on);
    bool AutoSizing() const { return m_autoSizing; }
    void SetAutoSizeType(TAutoSizeType type);
    void SetBevelInner(TBevelCut cut);
    void SetBevelOuter(TBevelCut cut);
    void SetBevelWidth(int width);
    void SetBorderWidth(int width);
    // Background (clNone: the parent shows through) and text colour.
    void SetColor(TColor color);
    void SetFontColor(TColor color);
    TColor Color() const { return m_color; }
    TColor FontColor() const { return m_fontColor; }
    QObject* LookFont() { return &m_lookFont; }

    // Where anchors are opened (the process-wide opener unless set) and the refusal sound
    // (the desktop's beep unless set).
    void SetShellOpener(TShellOpener* opener) { m_opener = opener; }
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }
    // The pictures of "idx:" sources; the caller keeps the list alive. They show with the
    // full renderer only: the compact one (the default) draws shell icons alone.
    void SetImages(const TImageList* images);
    // Named pictures and the cache of "://" pictures, shown by the full renderer alone; an
    // animated one plays. The caller keeps the container alive.
    void SetPictureContainer(const TPictureContainer* pictures);
    THtmlPictureCache& PictureCache() { return m_pictureCache; }
    void SetVariant(THtmlVariant variant);
    // Called after an anchor's target was handed to the shell.
    std::function<void()> OnAnchorClick;
    // When set, a clicked anchor's target goes here instead of to the shell: the form's own
    // anchors ("Info", "Jetzt aktualisieren").
    std::function<void(const QString& target)> OnAnchorTarget;

    // The anchor under the mouse: its number (-1 when none), target and text rectangle.
    int AnchorIndex() const { return m_anchorIndex; }
    const QString& AnchorTarget() const { return m_anchorTarget; }
    QRect AnchorRect() const { return m_anchorRect; }

    // The text's layout at a width (the text area inside the frames), as the label draws it.
    THtmlDrawResult MeasureText(int textWidth) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    THtmlDrawOptions DrawOptions() const;
    // The width the text wraps at inside a text area: narrower where a word that a tag glues
    // to the one before it would run out of the area, so that both start the next line.
    int WrapWidth(int textWidth) const;
    int FindWrapWidth(int textWidth) const;
    // Room taken by the bevels and the border on each side.
    int FrameInset() const;
    // Room around the text of an auto-sized label: the frames and three pixels of air.
    int AutoSizeExtra() const { return 2 * FrameInset() + 6; }
    THtmlDrawResult HitTest(QPoint point) const;
    void FrameTick();
    void OpenAnchor(QString target);
    void TextChanged();

    QString m_text;
    bool m_autoSizing = false;
    TAutoSizeType m_autoSizeType = TAutoSizeType::asVertical;
    TBevelCut m_bevelInner = TBevelCut::bvNone;
    TBevelCut m_bevelOuter = TBevelCut::bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    TColor m_color = clNone;
    TColor m_fontColor = clWindowText;
    QPoint m_mouse;
    int m_anchorIndex = -1;
    QString m_anchorTarget;
    QRect m_anchorRect {QPoint(-1, -1), QPoint(-1, -1)};
    TShellOpener* m_opener = nullptr;
    std::function<void()> m_beep;
    const TImageList* m_images = nullptr;
    const TPictureContainer* m_pictures = nullptr;
    mutable THtmlPictureCache m_pictureCache; // loads on first use, also while measuring
    QTimer m_frameTimer; // runs while an animated picture shows
    mutable int m_wrapFor = -1; // the text width m_wrap was found for; -1: none yet
    mutable int m_wrap = 0;
    THtmlVariant m_variant = THtmlVariant::Compact;

    // The label's text colour is its own, not the palette's.
    class TLabelFont : public TLookFont {
    public:
        explicit TLabelFont(THtmlLabel* label) : TLookFont(label, QPalette::WindowText), m_label(label) {}
        uint Color() const override { return m_label->FontColor(); }
        void SetColor(uint color) override { m_label->SetFontColor(color); }

    private:
        THtmlLabel* m_label;
    };
    TLabelFont m_lookFont{this};
};

} // namespace qn
