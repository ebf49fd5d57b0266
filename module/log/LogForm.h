// The window target: each message becomes a line of the log window, nodes
// become items under their parents; the window's position is kept in the
// "LogForm" configuration element.
#pragma once

#include <memory>

#include "log/ConfigForm.h"
#include "log/FormLog.h"
#include "log/LogDocument.h"

namespace ie {

class TLogForm : public TLogDocumentA {
public:
    // `node` is the "LogForm" element (none: the position is not kept).
    explicit TLogForm(IVelXmlNode1 node);
    ~TLogForm() override;

    // "[T] Grp: text" after the time "nn:ss:zzz"; answers 1.
    int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                   const std::string& text) override;
    // A new node, shown under its parent's item.
    ILogNode AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) override;
    bool Open() override;   // restores the position
    bool Close() override;  // saves the position
    bool Hide() override;
    void Show() override;

    TFormLog* FormLog() const { return fForm.get(); }
    TConfigForm& ConfigForm() { return fConfig; }

private:
    std::unique_ptr<TFormLog> fForm;
    TConfigForm fConfig;
};

}  // namespace ie
