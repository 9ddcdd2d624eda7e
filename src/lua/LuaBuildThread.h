#pragma once

#include "LuaBuilder.h"
#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QMetaType>

Q_DECLARE_METATYPE(LuaBuild)

// Builds the Lua frames (check, compile, image, frames) off the GUI thread,
// so that the window stays responsive while the compiler runs.
// requestStop() cancels the compile: the compiler is ended, the working
// directory restored and `built` reports it as cancelled. Holds no bus
// lock and sends nothing.
class LuaBuildThread : public ReportingWorker {
    Q_OBJECT
public:
    explicit LuaBuildThread(LuaBuildInput input, QObject *parent = nullptr);
    ~LuaBuildThread() override;

signals:
    // Once, at the end of every run.
    void built(const LuaBuild &build);

protected:
    void work() override;

private:
    const LuaBuildInput m_input;
};
