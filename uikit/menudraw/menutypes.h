/*
 * Declares the value sets of the owner-drawn menus as enums of a Q_GADGET class, so Qt's
 * meta-object system knows their names and values, and makes each available under the qn namespace
 * by a short alias. The options are single bits that ToxmOptions combines, and
 * Q_DECLARE_OPERATORS_FOR_FLAGS gives them the | operator outside the class.
 */
#pragma once

#include <QObject>

namespace qn {

// The published value sets of the owner-drawn menus.
class TOxm {
    Q_GADGET
public:
    enum ToxmStyle { oxmNormal, oxmWin95, oxmWin97 };
    Q_ENUM(ToxmStyle)

    enum ToxmOption {
        // Each option is its own bit, so any mix of them fits in one ToxmOptions value.
        oxmCustomFont = 0x01,
        oxmBanner = 0x02,
        oxmBackground = 0x04,
        oxmMultiLine = 0x08,
        oxmUseTagAsImageIndex = 0x10,
    };
    Q_DECLARE_FLAGS(ToxmOptions, ToxmOption)
    Q_FLAG(ToxmOptions)

    enum ToxmBackStyle { oxmSolid, oxmPictureClip, oxmPictureStretch, oxmPicturePattern, oxmHorzGradient, oxmVertGradient };
    Q_ENUM(ToxmBackStyle)

    enum ToxmSelectionStyle { oxmNormSel, oxmNoSel, oxmRaisedSel, oxmInsetSel };
    Q_ENUM(ToxmSelectionStyle)

    enum T3DEffect { ox3Normal, ox3Flat, ox3Raised, ox3Inset, ox3Ridged, ox3Grooved, ox3Shadow, ox3None, ox3Disabled };
    Q_ENUM(T3DEffect)
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TOxm::ToxmOptions)

using ToxmStyle = TOxm::ToxmStyle;
using ToxmOptions = TOxm::ToxmOptions;
using ToxmBackStyle = TOxm::ToxmBackStyle;
using ToxmSelectionStyle = TOxm::ToxmSelectionStyle;
using T3DEffect = TOxm::T3DEffect;

} // namespace qn
