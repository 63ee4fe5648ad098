/*
 * Greys the program's forms while the server-address flow runs. IsCoverableForm decides which
 * top-level windows qualify, and Cover lays a frameless stay-on-top window over one, with a
 * TBlendWait showing the form's picture. The handler keeps QPointers to its overlays, so RemoveAll
 * and Overlays cope with overlays that were already closed and deleted.
 */
#include "uikit/connection/formblendhandler.h"

#include "uikit/overlay/blendwait.h"

#include <QApplication>

namespace qn {

namespace {

// How much colour the greyed picture keeps (0..255).
constexpr int kGreyAmount = 60;

} // namespace

bool IsCoverableForm(const QWidget* widget)
{
    // Child widgets, hidden and minimised windows are not covered.
    if (!widget || !widget->isWindow() || !widget->isVisible() || widget->isMinimized())
        return false;
    const Qt::WindowFlags flags = widget->windowFlags();
    const Qt::WindowType type = widget->windowType();
    // Tool windows, splash screens, popups and tool tips have other window types and fail here.
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    if (flags.testFlag(Qt::FramelessWindowHint))
        return false;
    // Without customised hints a framed window has its system menu.
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowSystemMenuHint);
}

TFormBlendHandler::~TFormBlendHandler()
{
    RemoveAll();
}

void TFormBlendHandler::CoverForms()
{
    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (IsCoverableForm(form))
            Cover(form);
    }
}

void TFormBlendHandler::Cover(QWidget* form)
{
    auto* overlay = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                             | Qt::WindowDoesNotAcceptFocus);
    overlay->setObjectName(QStringLiteral("FormBlend"));
    // Closing an overlay deletes it, and its QPointer in the list then turns null.
    overlay->setAttribute(Qt::WA_DeleteOnClose);
    overlay->setAttribute(Qt::WA_ShowWithoutActivating);
    // The whole form is covered, its frame too; the picture of its inside lies in the frame.
    const QRect bounds = form->frameGeometry();
    overlay->setGeometry(bounds);
    // The blend is a child of the overlay and goes with it; it keeps 60 of 255 of the colour.
    auto* blend = new TBlendWait(overlay, form, true, kGreyAmount);
    // The offset is the inside's top-left relative to the frame, e.g. a left border of 8 and a
    // title bar of 31 give (8, 31).
    blend->SetPictureOffset(form->geometry().topLeft() - bounds.topLeft());
    overlay->show();
    m_overlays.emplace_back(overlay);
}

void TFormBlendHandler::RemoveAll()
{
    // Swapping the list out first empties it, so a later call or the destructor finds nothing; an
    // overlay already closed yields null, and deleting null does nothing.
    for (const QPointer<QWidget>& overlay : std::exchange(m_overlays, {}))
        delete overlay.data();
}

std::vector<QWidget*> TFormBlendHandler::Overlays() const
{
    std::vector<QWidget*> open;
    for (const QPointer<QWidget>& overlay : m_overlays) {
        if (overlay)
            open.push_back(overlay.data());
    }
    return open;
}

} // namespace qn
