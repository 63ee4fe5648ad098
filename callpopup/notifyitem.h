#pragma once

#include <QString>

#include <array>

namespace qn {

// The tags of the accounts' line templates, in the order they are filled.
inline constexpr int kTemplateTagCount = 5;
const std::array<QString, kTemplateTagCount>& TemplateTags();

// What a list line keeps beside its text: the values last put into the five tags (escaped
// for mini-HTML, in tag order), the row's type and uid, and the sound, template and sender
// the line was made with. Later updates fill the kept template again.
struct TNItem {
    std::array<QString, kTemplateTagCount> Values; // CALLTO, CALLFROM, NAME, TIME, DATE
    qint32 MsgType = 0;
    QString MsgUid;
    QString WaveFile;
    QString Template;
    QString SenderAddress; // as it arrived, unescaped
};

} // namespace qn
