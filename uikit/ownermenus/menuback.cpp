/*
 * Holds a menu background's style, picture and gradient colour. Style and gradient emit Changed
 * only when they differ, while a new picture or an Assign always emits, which passes the change on
 * to those listening.
 */
#include "uikit/ownermenus/menuback.h"

namespace qn {

ToxMenuBack::ToxMenuBack(QObject* parent) : QObject(parent) {}

void ToxMenuBack::SetStyle(ToxmBackStyle style)
{
    if (style != m_style) {
        m_style = style;
        Q_EMIT Changed();
    }
}

void ToxMenuBack::SetPicture(const QImage& picture)
{
    m_picture = picture;
    Q_EMIT Changed();
}

void ToxMenuBack::SetGradient(uint color)
{
    if (color != m_gradient) {
        m_gradient = color;
        Q_EMIT Changed();
    }
}

void ToxMenuBack::Assign(const ToxMenuBack& source)
{
    if (&source == this)
        return;
    m_style = source.m_style;
    m_picture = source.m_picture;
    m_gradient = source.m_gradient;
    Q_EMIT Changed();
}

} // namespace qn
