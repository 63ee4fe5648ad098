#pragma once

#include "uikit/app/formsetuphook.h"
#include "uikit/look/lookapply.h"
#include "uikit/look/lookfiles.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace qn::test {

// Makes "Probe", holding these rule lines, the current look of the test's folders (a TempEnv
// must be in place), and sends the shared forms' set-up through the hook to the look.
class TLookProbe {
public:
    explicit TLookProbe(const QByteArray& rules)
    {
        EXPECT_TRUE(SaveCurrentLook(QStringLiteral("Probe")));
        QFile file(LookFileName(QStringLiteral("Probe")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rules);
        m_hook.Set([](QWidget* form, int) { SetProperties(form); });
    }

private:
    TFormSetupHook m_hook;
};

} // namespace qn::test
