#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace qn {

// A form the server-address flow covers: a visible, not minimised window with a frame and a
// system menu (no frameless window, popup, tool tip or splash).
bool IsCoverableForm(const QWidget* widget);

// The overlays over the program's forms while the connection is lost: each covered form gets
// a frameless stay-on-top window of its bounds (frame included) showing the form's picture
// greyed.
class TFormBlendHandler {
public:
    TFormBlendHandler() = default;
    ~TFormBlendHandler(); // RemoveAll()
    TFormBlendHandler(const TFormBlendHandler&) = delete;
    TFormBlendHandler& operator=(const TFormBlendHandler&) = delete;

    // Covers every coverable top-level window of the application.
    void CoverForms();
    void Cover(QWidget* form);
    void RemoveAll();
    // The overlay windows still open.
    std::vector<QWidget*> Overlays() const;

private:
    std::vector<QPointer<QWidget>> m_overlays;
};

} // namespace qn
