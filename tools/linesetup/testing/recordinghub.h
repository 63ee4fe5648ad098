#pragma once

#include "tools/linesetup/setuphub.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/widgets/htmllabel.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qn::test {

// The hub as the setup window sees it: records what is sent, answers as a hub that is up
// or gone, and hands messages to the window's handler.
struct HubState {
    struct Sent {
        qint32 command;
        qint32 requestId;
        TStreamStorage values;
    };
    bool up = true;
    std::vector<Sent> sent;
    ISetupHub::TOnMessage deliver;
};

class RecordingHub : public ISetupHub {
public:
    explicit RecordingHub(std::shared_ptr<HubState> state) : m_state(std::move(state)) {}
    bool Connect() override { return m_state->up; }
    bool Send(qint32 command, qint32 requestId, const TStreamStorage& values) override
    {
        if (!m_state->up)
            return false;
        m_state->sent.push_back({command, requestId, values});
        return true;
    }
    void SetOnMessage(TOnMessage handler) override { m_state->deliver = std::move(handler); }

private:
    std::shared_ptr<HubState> m_state;
};

// Every box answered at once with its text recorded, for the lifetime of the object.
class BoxRecorder {
public:
    BoxRecorder()
    {
        SetBoxAnswerHook([this](THtmlMessageBox& box) -> std::optional<int> {
            texts.append(box.MessageLabel()->HTMLText());
            return 1;
        });
    }
    ~BoxRecorder() { SetBoxAnswerHook({}); }
    QStringList texts;
};

} // namespace qn::test
