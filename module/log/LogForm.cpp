// Window target.
#include "log/LogForm.h"

namespace ie {

// fConfig is given the raw window pointer, so fForm must stay declared before fConfig in the
// class, because members are built in declaration order. The handler captures this, so it must not
// outlive the target.
TLogForm::TLogForm(IVelXmlNode1 node) : fForm(std::make_unique<TFormLog>()), fConfig(fForm.get(), std::move(node)) {
    // Typed commands are logged where this target's messages come from: the
    // composite that holds it, or the window alone.
    fForm->OnLog = [this](TLogGroupMessage g, TLogTypeMessage t, const std::string& text, const TLogArgs& args) {
        // When a composite holds this target, the typed command goes through the composite's
        // AddToLog and its answer is returned. Alone, AddMessage answers 1, so the comparison
        // gives true.
        if (TLogDocument* owner = Document()) return owner->AddToLog(g, t, args, text);
        return AddMessage(g, t, args, text) >= 0;
    };
}

TLogForm::~TLogForm() = default;

int TLogForm::AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                         const std::string& text) {
    // For example, ltInformation in lgGeneral with no arguments gives "[I] Gen: " followed by the
    // text as it stands.
    const std::string line = "[" + std::string(LogTypeAbbreviation(type)) + "] " +
                             std::string(LogGroupAbbreviation(group)) + ": " + FormatLogText(text, args);
    fForm->AddItem(type, QString::fromStdString(WindowTimeStamp(Now()) + " " + line));
    return 1;
}

ILogNode TLogForm::AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) {
    // The base class makes the node. The window item then takes the node's own id and the given
    // parent id, so it can be placed under its parent's item.
    ILogNode node = TLogDocumentA::AddNode(type, text, id, parentId);
    fForm->AddItem(type, QString::fromStdString(node->Text()), node->NodeID(), parentId);
    return node;
}

bool TLogForm::Open() { return fConfig.LoadPosition(); }

bool TLogForm::Close() { return fConfig.SavePosition(); }

bool TLogForm::Hide() {
    fForm->hide();
    return true;
}

void TLogForm::Show() { fForm->show(); }

}  // namespace ie
